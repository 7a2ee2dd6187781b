// Procedures and functions: value and var parameters, defaults, Result and the function's
// name, Exit with a value, recursion, forward declarations and locals that start fresh.
function Fact(n: Integer): Integer;
begin
  if n <= 1 then Result := 1
  else Result := n * Fact(n - 1);
end;

procedure Swap(var a, b);
var t;
begin
  t := a; a := b; b := t;
end;

function Twice(x: Integer = 21): Integer;
begin
  Twice := x * 2;
end;

function FirstNegative(const Items): Integer;
var i: Integer;
begin
  Result := -1;
  for i := 0 to Length(Items) - 1 do
    if Items[i] < 0 then Exit(i);
end;

procedure Later; forward;

procedure Counter;
var n: Integer;
begin
  n := n + 1;   // a fresh local every call
  WriteLn('n=', n);
end;

procedure Later;
begin
  WriteLn('later');
end;

procedure AppendTo(var s: string; const Tail: string);
begin
  s := s + Tail;
end;

var x, y, s, arr;
begin
  WriteLn(Fact(10));
  x := 'left'; y := 'right';
  Swap(x, y);
  WriteLn(x, ' ', y);
  WriteLn(Twice, ' ', Twice(5));
  WriteLn(FirstNegative([3, 4, -1, -2]), ' ', FirstNegative([1]));
  Later;
  Counter; Counter;
  s := 'a';
  AppendTo(s, 'b'); AppendTo(s, 'c');
  WriteLn(s);
  // var arguments may be array elements
  arr := [1, 2];
  Swap(arr[0], arr[1]);
  WriteLn(arr[0], arr[1]);
end;
// expect: 3628800
// expect: right left
// expect: 42 10
// expect: 2 -1
// expect: later
// expect: n=1
// expect: n=1
// expect: abc
// expect: 21
