// Values: strings and chars, arrays (static and dynamic), dates, variants, casts, consts.
function FormatDateTimeStub(d): string;
begin
  Result := IntToStr(YearOf(d)) + '/' + IntToStr(MonthOf(d));
end;

const
  Greeting = 'Hello';
  Count: Integer = 3;
  Half = 1 / 2;
var
  s: string;
  c: Char;
  a: array[1..3] of Integer;
  d: array of string;
  i: Integer;
  dt: TDateTime;
  y, m, dd;
  v: Variant;
begin
  s := Greeting + ', ' + 'world' + #33;
  WriteLn(s, ' ', Length(s), ' ', Copy(s, 1, 5), ' ', Pos('world', s), ' ', UpperCase(s[1] + s[2]));
  s[1] := 'J';
  WriteLn(s);
  c := 'A';
  WriteLn(Ord(c), ' ', Chr(Ord(c) + 1), ' ', 'It''s');
  for i := 1 to Count do a[i] := i * i;
  WriteLn(a[1] + a[2] + a[3], ' ', Low(a), ' ', High(a));
  SetLength(d, 2);
  d[0] := 'x'; d[1] := 'y';
  WriteLn(Length(d), d[0], d[1]);
  WriteLn(Half);
  dt := EncodeDate(2024, 2, 28) + 1;
  DecodeDate(dt, y, m, dd);
  WriteLn(y, '-', m, '-', dd, ' ', DayOfWeek(dt), ' ', DaysBetween(dt, EncodeDate(2024, 1, 1)));
  WriteLn(FormatDateTimeStub(dt));
  v := Unassigned;
  WriteLn(VarIsEmpty(v), ' ', v + 1, ' ', Integer('12') + 1, ' ', string(12) + '3');
  WriteLn(Format('%d|%5s|%-4s|%.2f|%x', [42, 'ab', 'cd', 3.14159, 255]));
  WriteLn(Trim('  t  '), '|', StringReplace('a-b-c', '-', '+', [rfReplaceAll]), '|', QuotedStr('it''s'));
  WriteLn(IntToStr(Trunc(2.7)), ' ', Round(2.5), ' ', Round(3.5), ' ', Max(3, 9), ' ', Min(2.5, 1));
end.
// expect: Hello, world! 13 Hello 8 HE
// expect: Jello, world!
// expect: 65 B It's
// expect: 14 1 3
// expect: 2xy
// expect: 0.5
// expect: 2024-2-29 5 59
// expect: 2024/2
// expect: TRUE 1 13 123
// expect: 42|   ab|cd  |3.14|FF
// expect: t|a+b+c|'it''s'
// expect: 2 2 4 9 1
