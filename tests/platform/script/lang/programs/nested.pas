// Nested routines read and change the variables of the routines around them, call each other
// and recurse; overloaded routines are picked by their arguments; Str, Val and Write field
// widths; Halt ends the program with its status, skipping finally blocks.
// checked: fpc
program nested;
var
  total: Integer;
  x: Double;
  s: string;
  n, code: Integer;

function Outer(start: Integer): Integer;
var
  acc: Integer;

  procedure Add(k: Integer);
  begin
    acc := acc + k;
    total := total + 1;
  end;

  function Twice(k: Integer): Integer;
    function Inner: Integer;
    begin
      Inner := k + acc; // two levels out and one
    end;
  begin
    Add(k);
    Result := Inner * 2;
  end;

  function Fact(k: Integer): Integer;
  begin
    if k <= 1 then
      Result := 1
    else
      Result := k * Fact(k - 1);
  end;

begin
  acc := start;
  Add(5);
  WriteLn(acc, ' ', Twice(1), ' ', Fact(5));
  Result := acc;
end;

function Describe(i: Integer): string; overload;
begin
  Result := 'int';
end;

function Describe(const t: string): string; overload;
begin
  Result := 'string ' + t;
end;

function Describe(a, b: Integer): string; overload;
begin
  Result := 'pair';
end;

function Square(i: Integer): Integer; inline;
begin
  Result := i * i;
end;

begin
  total := 0;
  WriteLn(Outer(10), ' ', total);
  WriteLn(Describe(1), ' ', Describe('x'), ' ', Describe(1, 2), ' ', Square(7));
  x := 3.14159;
  WriteLn(x:8:2, '|', 42:5, '|', 'ab':4, '|', True:6, '|', -x:9);
  Str(x:6:1, s);
  WriteLn('[', s, ']');
  Str(42, s);
  WriteLn('[', s, ']');
  Val('12x', n, code);
  WriteLn(n, ' ', code);
  Val(' 77', n, code);
  WriteLn(n, ' ', code);
  Val('2.5', x, code);
  WriteLn(x:4:2, ' ', code);
  try
    WriteLn('halting');
    Halt(3);
  finally
    WriteLn('not printed');
  end;
  WriteLn('not reached');
end.
// expect: 15 34 120
// expect: 16 2
// expect: int string x pair 49
// expect:     3.14|   42|  ab|  TRUE|-3.1E+000
// expect: [   3.1]
// expect: [42]
// expect: 0 3
// expect: 77 0
// expect: 2.50 0
// expect: halting
// exit: 3
