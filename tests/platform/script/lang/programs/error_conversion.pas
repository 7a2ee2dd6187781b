var n: Integer;
begin
  n := 1;
  n := 'twelve';
end.
// error: 4:3 Could not convert 'twelve' to Integer
