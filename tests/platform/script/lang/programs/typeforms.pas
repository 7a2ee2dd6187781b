// Arrays of characters read as texts (one counted from 0 ends at its first #0), types declared
// inside routines, SetLength of several dimensions (new elements start as their type's zero,
// old ones are kept) and Copy to the end of a text or an array.
// checked: fpc
program typeforms;
type TGrid = array of array of Integer;

const Letters: array[0..2] of Char = ('a', 'b', 'c');
  Cut: array[0..3] of Char = ('x', #0, 'y', 'z');
  OneBased: array[1..3] of Char = ('p', 'q', 'r');

procedure Show(const t: string);
begin
  WriteLn('[', t, '] ', Length(t));
end;

function Area: Integer;
type TSide = 1..10;
  TPair = array[0..1] of TSide;
  TShape = (shSquare, shLine);
var p: TPair;
  k: TShape;
begin
  p[0] := 3;
  p[1] := 4;
  k := shLine;
  Result := p[0] * p[1] + Ord(k) + High(TSide);
end;

procedure Local;
type TWord = array[1..4] of Char;
var w: TWord;
  i: Integer;
  s: string;
begin
  for i := 1 to 4 do
    w[i] := Chr(Ord('k') + i);
  s := w;
  Show(s);
end;

var s: string;
  m: TGrid;
  cube: array of array of array of string;
  i, j: Integer;
  row: array of Integer;
begin
  s := Letters;
  Show(s);
  s := Cut;
  Show(s);
  Show(OneBased);
  s := 'pre' + OneBased;
  WriteLn(s, ' ', OneBased = 'pqr');
  WriteLn(Area);
  Local;
  SetLength(m, 2, 3);
  for i := 0 to 1 do
    for j := 0 to 2 do
      m[i][j] := i * 10 + j;
  WriteLn(Length(m), ' ', Length(m[1]), ' ', m[1][2], ' ', m[1, 1]);
  SetLength(m, 3, 4);
  WriteLn(Length(m), ' ', Length(m[0]), ' ', m[1][2], ' ', m[0][3], ' ', m[2][3]);
  SetLength(m[2], 6);
  WriteLn(Length(m[2]), ' ', m[2][5]);
  SetLength(m, 1);
  WriteLn(Length(m), ' ', m[0][2]);
  SetLength(cube, 2, 2, 3);
  cube[1][1][2] := 'deep';
  WriteLn(Length(cube[1][1]), ' [', cube[0][0][0], '] ', cube[1][1][2]);
  WriteLn(Copy('abcdef', 3), ' [', Copy('abc', 4), '] ', Copy('abc', 0));
  SetLength(row, 4);
  for i := 0 to 3 do
    row[i] := i * i;
  row := Copy(row, 2);
  WriteLn(Length(row), ' ', row[0], ' ', row[1]);
end.
// expect: [abc] 3
// expect: [x] 1
// expect: [pqr] 3
// expect: prepqr TRUE
// expect: 23
// expect: [lmno] 4
// expect: 2 3 12 11
// expect: 3 4 12 0 0
// expect: 6 0
// expect: 1 2
// expect: 3 [] deep
// expect: cdef [] abc
// expect: 2 4 9
