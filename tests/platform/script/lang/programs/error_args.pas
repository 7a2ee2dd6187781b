procedure Two(a, b);
begin
end;

procedure Bump(var n: Integer);
begin
end;

begin
  Two(1);
  Bump(3);
end.
// error: 10:3 Not enough actual parameters
