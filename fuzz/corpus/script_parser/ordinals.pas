// Sets compare by their members, booleans order False < True, casts between ordinal types keep
// the ordinal, unassigned globals start at zero, and Write spells booleans in capitals.
// checked: fpc
program ordinals;
type
  TDay = (Mon, Tue, Wed, Thu, Fri, Sat, Sun);
  TWorkDay = Mon..Fri;
  TSmall = 1..10;
var
  s, t: set of Char;
  n: set of 0..7;
  e: TDay;
  c: Char;
  b: Boolean;
  i1, i2: Integer;
  w: TWorkDay;
  k: TSmall;
begin
  i1 := 1;
  WriteLn([1, 2] = [2, 1], ' ', [1, 2] <> [1, 3], ' ', [i1, i1, 2] = [2, 1]);
  t := [];
  WriteLn(t = [], ' ', (['X', 'Y'] * ['A', 'C', 'D']) = [], ' ', s = []);
  if s = [] then WriteLn('empty') else WriteLn('not empty');
  s := ['a'..'c'];
  Include(s, 'z'); Exclude(s, 'b');
  WriteLn('a' in s, ' ', 'b' in s, ' ', 'z' in s, ' ', s = ['a', 'c', 'z']);
  n := [0, 7]; Include(n, 3);
  WriteLn(3 in n, ' ', n >= [0, 3], ' ', n <= [0, 3]);
  WriteLn(False < True, ' ', True > False, ' ', True >= False, ' ', False > True, ' ', True <= False);
  WriteLn(Ord(e), ' ', Ord(c), ' ', b, ' ', Ord(w), ' ', k);
  WriteLn(Ord(Char(False)), ' ', Ord(Char(True)), ' ', Char(65), ' ', Integer('A'));
  i1 := 1; i2 := 2;
  WriteLn(LongWord(i1 < i2), ' ', Integer(i1 > i2), ' ', Boolean(i1 * 256), ' ', Boolean(i1 * 257), ' ', Boolean(i1 - 1));
  e := Wed;
  WriteLn(Ord(e), ' ', Ord(Succ(e)), ' ', Ord(High(TDay)), ' ', Ord(Low(TWorkDay)), ' ', Ord(High(TWorkDay)));
  WriteLn(Ord(TDay(4)) = Ord(Fri), ' ', e > Tue, ' ', e in [Mon, Wed]);
  case e of
    Mon, Tue: WriteLn('early');
    Wed..Fri: WriteLn('midweek');
  else
    WriteLn('weekend');
  end;
  WriteLn(True, ' ', False, ' ', not True);
end.
// expect: TRUE TRUE TRUE
// expect: TRUE TRUE TRUE
// expect: empty
// expect: TRUE FALSE TRUE TRUE
// expect: TRUE TRUE FALSE
// expect: TRUE TRUE TRUE FALSE FALSE
// expect: 0 0 FALSE 0 0
// expect: 0 1 A 65
// expect: 1 0 FALSE TRUE FALSE
// expect: 2 3 6 0 4
// expect: TRUE TRUE TRUE
// expect: midweek
// expect: TRUE FALSE FALSE
