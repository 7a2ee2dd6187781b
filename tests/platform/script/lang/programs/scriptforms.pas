// Forms report scripts use beside standard programs: untyped and typed names in one var
// section, enumerations declared inside a routine, Null = Null, a date kept in a variant,
// and constants folded as the compiler does.
var x, y; s; n: Integer;
const
  Inf = 1.0 / 0.0;

procedure Show;
type
  TLevel = (Low1, Mid1, High1);
var
  l: TLevel;
begin
  l := Mid1;
  WriteLn(Ord(l), ' ', Ord(High(TLevel)), ' ', l = Mid1);
end;

var
  v, w: Variant;
  d: TDateTime;
begin
  x := 1; y := 'two'; s := 3.5; n := 4;
  WriteLn(x, ' ', y, ' ', s, ' ', n);
  Show;
  v := Null; w := Null;
  WriteLn(v = w, ' ', v <> w, ' ', v = 1, ' ', VarIsNull(v));
  d := 40000;
  v := d;
  WriteLn(VarToStr(v), ' ', string(v), ' ', DateToStr(d));
  WriteLn(Inf > 1e308, ' ', -Inf < 0, ' ', IsInfinite(Inf));
  // Lines of at most MaxCol characters, broken after a break character.
  WriteLn(WrapText('the quick brown fox jumps over the lazy dog', 12));
  WriteLn(WrapText('aa bb cc dd', '|', [' '], 5));
  try
    n := 0;
    WriteLn(1.0 / n);
  except
    on E: EZeroDivide do WriteLn('run-time division still raises');
  end;
end.
// expect: 1 two 3.5 4
// expect: 1 2 TRUE
// expect: TRUE FALSE FALSE TRUE
// expect: 06/07/2009 06/07/2009 06/07/2009
// expect: TRUE TRUE TRUE
// expect: the quick
// expect: brown fox
// expect: jumps over
// expect: the lazy dog
// expect: aa bb|cc dd
// expect: run-time division still raises
