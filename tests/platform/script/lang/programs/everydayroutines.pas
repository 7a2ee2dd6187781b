// Everyday routines of SysUtils, StrUtils and DateUtils: number texts tried and read as
// currency, texts compared at their start and end, milliseconds, Unix and Julian dates, and
// WriteStr, which writes into a text what Write would print.
// checked: fpc
program everydayroutines;
uses SysUtils, StrUtils, DateUtils;
var d: Double; c: Currency; n: Integer; ok: Boolean; s: string; t: TDateTime;
begin
  d := -1;
  ok := TryStrToFloat('2.5', d); WriteLn(ok, ' ', d:0:2);
  ok := TryStrToFloat('-1e3', d); WriteLn(ok, ' ', d:0:1);
  d := 7;
  ok := TryStrToFloat('2,5x', d); WriteLn(ok);
  ok := TryStrToFloat('', d); WriteLn(ok);
  ok := TryStrToInt('42', n); WriteLn(ok, ' ', n);
  ok := TryStrToInt('4x', n); WriteLn(ok);
  c := StrToCurr('12.34567'); WriteLn(c:0:4);
  c := StrToCurr('-0.5'); WriteLn(c * 3:0:2);
  try
    c := StrToCurr('twelve');
  except
    on E: EConvertError do WriteLn('EConvertError');
  end;
  WriteLn(StartsText('AB', 'abc'), ' ', StartsText('b', 'abc'), ' ', StartsText('', 'abc'));
  WriteLn(StartsStr('ab', 'abc'), ' ', StartsStr('AB', 'abc'), ' ', EndsText('BC', 'abc'));
  WriteLn(AnsiEndsStr('bc', 'abc'), ' ', AnsiEndsStr('BC', 'abc'), ' ', AnsiEndsStr('abcd', 'abc'));
  t := EncodeDateTime(2020, 1, 2, 3, 4, 5, 999);
  t := IncMilliSecond(t, 2);
  WriteLn(SecondOf(t), ' ', MilliSecondOf(t));
  t := IncMilliSecond(t);
  WriteLn(MilliSecondOf(t));
  t := IncMilliSecond(t, -1003);
  WriteLn(SecondOf(t), ' ', MilliSecondOf(t));
  WriteLn(DateTimeToUnix(EncodeDate(1970, 1, 1)), ' ', DateTimeToUnix(EncodeDate(2000, 1, 1)));
  WriteLn(DateTimeToUnix(EncodeDateTime(2021, 6, 30, 23, 59, 59, 900)));
  t := UnixToDateTime(946684800 + 3600);
  WriteLn(YearOf(t), ' ', HourOf(t));
  t := JulianDateToDateTime(2451545.0);
  WriteLn(YearOf(t), ' ', MonthOf(t), ' ', DayOf(t), ' ', HourOf(t));
  WriteLn(DateTimeToJulianDate(EncodeDate(2000, 1, 1)):0:1);
  WriteStr(s, 'n=', 42, ' ', 1.5:0:1, ' ', True);
  WriteLn(s);
  n := 5;
  WriteStr(s, n:4, '|', 'ab':3);
  WriteLn('[', s, ']');
end.
// expect: TRUE 2.50
// expect: TRUE -1000.0
// expect: FALSE
// expect: FALSE
// expect: TRUE 42
// expect: FALSE
// expect: 12.3457
// expect: -1.50
// expect: EConvertError
// expect: TRUE FALSE TRUE
// expect: TRUE FALSE TRUE
// expect: TRUE FALSE FALSE
// expect: 6 1
// expect: 2
// expect: 4 999
// expect: 0 946684800
// expect: 1625097599
// expect: 2000 1
// expect: 2000 1 1 12
// expect: 2451544.5
// expect: n=42 1.5 TRUE
// expect: [   5| ab]
