// for ... in over the characters of a text, the elements of an array and the members of a set
// (in order, once each); Break and Continue inside it; variables that start with a list of
// values (a routine's local starts afresh each call); Succ and Pred of a character.
// checked: fpc
program forin;
type TDay = (Mon, Tue, Wed);
  TDays = set of TDay;

procedure Count;
var Seen: array[0..1] of Integer = (10, 20);
begin
  Seen[0] := Seen[0] + 1;
  WriteLn(Seen[0], ' ', Seen[1]);
end;

var words: array[0..2] of string = ('um', 'dois', 'tres');
  s, w: string;
  c: Char;
  i, total: Integer;
  a: array of Integer;
  d: TDay;
  days: TDays;
begin
  s := 'abc';
  for c in s do
    Write(Ord(c), ' ');
  WriteLn;
  SetLength(a, 4);
  a[0] := 5; a[1] := 6; a[2] := 7; a[3] := 8;
  total := 0;
  for i in a do begin
    if i = 6 then
      Continue;
    if i = 8 then
      Break;
    total := total + i;
  end;
  WriteLn(total);
  for w in words do
    Write(w, ',');
  WriteLn;
  for c in ['x', 'b', 'a'] do
    Write(c);
  WriteLn;
  for i in [3, 1, 2] do
    Write(i);
  WriteLn;
  days := [Wed, Mon];
  for d in days do
    Write(Ord(d));
  WriteLn;
  for c in '' do
    Write('never');
  Count;
  Count;
  WriteLn(Succ('a'), Pred('z'), Succ(False), ' ', Pred(10));
end.
// expect: 97 98 99 
// expect: 12
// expect: um,dois,tres,
// expect: abx
// expect: 123
// expect: 02
// expect: 11 20
// expect: 11 20
// expect: byTRUE 9
