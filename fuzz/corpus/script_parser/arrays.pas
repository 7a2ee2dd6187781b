// Open-array parameters run from 0 whatever the caller's bounds; static arrays with more than
// one dimension or indexed by an ordinal type; typed constant arrays; for over characters,
// enumerations and booleans; Assigned of an empty dynamic array.
// checked: fpc
program arrays;
type
  TColour = (Red, Green, Blue);
const
  Names: array[TColour] of string = ('red', 'green', 'blue');
  Primes: array[0..4] of Integer = (2, 3, 5, 7, 11);
  Grid: array[1..2, 1..3] of Integer = ((1, 2, 3), (4, 5, 6));
var
  a: array[1..3] of Integer;
  m: array[1..3, 1..4] of Integer;
  rows: array[0..1] of array[0..1] of string;
  counts: array[Char] of Integer;
  flags: array[Boolean] of string;
  hues: array[TColour] of Integer;
  d: array of Integer;
  i, j: Integer;
  c: Char;
  col: TColour;
  b: Boolean;
  text: string;

function Sum(const x: array of Integer): Integer;
var
  k: Integer;
begin
  Result := 0;
  for k := 0 to High(x) do
    Result := Result + x[k];
end;

procedure Bounds(const x: array of Integer);
begin
  WriteLn(Low(x), ' ', High(x), ' ', Length(x));
end;

procedure Double(var x: array of Integer);
var
  k: Integer;
begin
  for k := Low(x) to High(x) do
    x[k] := x[k] * 2;
end;

begin
  a[1] := 10; a[2] := 20; a[3] := 30;
  Bounds(a);
  WriteLn(Sum(a), ' ', Sum(Primes));
  Double(a);
  WriteLn(Low(a), ' ', a[1], ' ', a[3]);
  for i := 1 to 3 do
    for j := 1 to 4 do
      m[i, j] := i * 10 + j;
  WriteLn(m[2, 3], ' ', m[3][4], ' ', Grid[2, 1] + Grid[1, 3]);
  m[1][1] := 99;
  WriteLn(m[1, 1], ' ', m[2, 1]);
  rows[0][1] := 'x'; rows[1, 0] := 'y';
  WriteLn(rows[0, 1], rows[1][0], Length(rows[0, 0]));
  text := 'abracadabra';
  for i := 1 to Length(text) do
    Inc(counts[text[i]]);
  WriteLn(counts['a'], ' ', counts['b'], ' ', counts['z']);
  flags[False] := 'no'; flags[True] := 'yes';
  WriteLn(flags[1 > 2], ' ', flags[2 > 1]);
  for col := Red to Blue do
    hues[col] := Ord(col) * 100;
  WriteLn(hues[Blue], ' ', Names[Green]);
  text := '';
  for c := 'a' to 'e' do
    text := text + c;
  for c := 'c' downto 'a' do
    text := text + c;
  WriteLn(text);
  for col := Low(TColour) to High(TColour) do
    Write(Names[col], ' ');
  WriteLn;
  for b := False to True do
    Write(b, ' ');
  WriteLn;
  WriteLn(Assigned(d), ' ', Length(d));
  SetLength(d, 2);
  WriteLn(Assigned(d), ' ', Length(d));
  SetLength(d, 0);
  WriteLn(Assigned(d));
end.
// expect: 0 2 3
// expect: 60 28
// expect: 1 20 60
// expect: 23 34 7
// expect: 99 21
// expect: xy0
// expect: 5 2 0
// expect: no yes
// expect: 200 green
// expect: abcdecba
// expect: red green blue 
// expect: FALSE TRUE 
// expect: FALSE 0
// expect: TRUE 2
// expect: FALSE
