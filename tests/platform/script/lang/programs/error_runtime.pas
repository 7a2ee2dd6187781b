// A run-time error that nothing catches ends the run at its line; output before it stays.
procedure Fail(n: Integer);
begin
  WriteLn('before');
  n := n div 0;
end;

begin
  Fail(1);
  WriteLn('never');
end.
// expect: before
// error: 5:10 Division by zero
