// Endless recursion raises a stack overflow the script can catch, instead of crashing.
function Down(n: Integer): Integer;
begin
  Result := Down(n + 1);
end;

begin
  try
    Down(0);
  except
    on E: EStackOverflow do WriteLn('caught');
  end;
  Down(0);
end.
// expect: caught
// error: 4:13 Stack overflow
