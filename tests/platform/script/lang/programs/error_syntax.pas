// A syntax error names its line and column.
var x: Integer;
begin
  x := 1;
  if x = 1 then
    x := (2 + ;
end.
// error: 6:15 Expression expected
