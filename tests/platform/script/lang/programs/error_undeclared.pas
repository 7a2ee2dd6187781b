var x;
begin
  x := 1;
  WriteLn(Undefined + x);
end.
// error: 4:11 Undeclared identifier: 'Undefined'
