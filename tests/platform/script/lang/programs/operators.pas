// Precedence and the operators on integers, floats, strings, booleans and sets.
var
  a, b: Integer;
  f: Double;
  v: Variant;
begin
  a := 7; b := 2;
  WriteLn(a + b * 3);            // * before +
  WriteLn((a + b) * 3);
  WriteLn(a div b, ' ', a mod b, ' ', -a div b, ' ', -a mod b);
  WriteLn(a / b);
  WriteLn(a - b - 1);            // left to right
  WriteLn(a shl 2, ' ', a shr 1, ' ', a and 3, ' ', a or 8, ' ', a xor 5);
  WriteLn(not 0);
  WriteLn(2 + 3 = 5, ' ', a > b, ' ', a <= b, ' ', a <> b);
  WriteLn(not (a > b) or (b > 0) and (a = 7));
  WriteLn(True xor True, ' ', False or True);
  f := 1.5;
  WriteLn(f * 2, ' ', f + a, ' ', -f);
  WriteLn('ab' + 'cd', ' ', 'abc' < 'abd', ' ', 'B' > 'A');
  WriteLn('n=' + IntToStr(a), ' ', 'x' + 1);   // a string on either side joins texts
  WriteLn(3 in [1, 3, 5], ' ', 4 in [1..3], ' ', 'c' in ['a'..'z']);
  v := [1, 2, 3] * [2, 3, 4];
  WriteLn(2 in v, ' ', 1 in v, ' ', [1, 2] <= [1, 2, 3]);
  v := [1] + [5] - [1];
  WriteLn(5 in v, ' ', 1 in v);
  WriteLn(Null = 1, ' ', VarIsNull(Null + 1));
  // short-circuit: the right side is not evaluated
  v := nil;
  WriteLn((v <> nil) and (v.Name = 'x'));
  WriteLn(9223372036854775807 + 1 < 0);   // integers wrap around
end.
// expect: 13
// expect: 27
// expect: 3 1 -3 -1
// expect: 3.5
// expect: 4
// expect: 28 3 3 15 2
// expect: -1
// expect: TRUE TRUE FALSE TRUE
// expect: TRUE
// expect: FALSE TRUE
// expect: 3 8.5 -1.5
// expect: abcd TRUE TRUE
// expect: n=7 x1
// expect: TRUE FALSE TRUE
// expect: TRUE FALSE TRUE
// expect: TRUE FALSE
// expect: FALSE TRUE
// expect: FALSE
// expect: TRUE
