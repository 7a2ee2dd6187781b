// Library members of SysUtils and Math that numeric and text code relies on.
// checked: fpc
program libraries;
uses SysUtils, Math;
const
  Inf = 1.0 / 0.0;
var
  x: Double;
begin
  WriteLn(FloatToStrF(1234.5678, ffFixed, 15, 2), ' ', FloatToStrF(1234567.891, ffNumber, 15, 1));
  WriteLn(FloatToStrF(1234.5, ffExponent, 4, 2), ' ', FloatToStrF(0.5, ffGeneral, 15, 0), ' ',
    FloatToStrF(1.5E20, ffGeneral, 15, 0));
  x := 0;
  WriteLn(IsNan(NaN), ' ', IsNan(1.5), ' ', IsInfinite(Infinity), ' ', IsInfinite(x), ' ', Inf = Infinity);
  WriteLn(ArcTan2(1, 1) * 4:8:5, ' ', Sign(-3.5), ' ', Sign(2));
end.
// expect: 1234.57 1,234,567.9
// expect: 1.235E+03 0.5 1.5E20
// expect: TRUE FALSE TRUE FALSE TRUE
// expect:  3.14159 -1 1
