// Every statement kind once, in a program with a header, typed and untyped globals and a main block.
program Statements;

var
  i, total: Integer;
  s, c: Variant;

procedure Show(const Text: string);
begin
  WriteLn(Text);
end;

begin
  // if / else, with a nested if binding the else to the nearest then
  total := 5;
  if total > 3 then
    if total > 10 then Show('big') else Show('medium')
  else
    Show('small');

  // case with lists, ranges, strings and else
  for i := 1 to 4 do
    case i of
      1, 2: Show('one or two');
      3..3: Show('three');
    else
      Show('other ' + IntToStr(i));
    end;
  case 'b' of
    'a': Show('a');
    'b': Show('b');
  end;

  // for downto, while with break and continue, repeat
  s := '';
  for i := 5 downto 1 do s := s + IntToStr(i);
  Show(s);
  i := 0;
  total := 0;
  while True do
  begin
    Inc(i);
    if i mod 2 = 0 then Continue;
    if i > 9 then Break;
    total := total + i;
  end;
  Show(IntToStr(total));
  repeat
    Dec(i);
  until i <= 7;
  Show(IntToStr(i));

  // a for loop whose bounds are crossed runs no time; the variable keeps its value
  for i := 3 to 1 do Show('never');
  Show(IntToStr(i));

  // a variant loop variable runs over characters too
  s := '';
  for c := 'e' downto 'a' do s := s + c;
  Show(s);
end.

Show('text after end. is not read');
// expect: medium
// expect: one or two
// expect: one or two
// expect: three
// expect: other 4
// expect: b
// expect: 54321
// expect: 25
// expect: 7
// expect: 7
// expect: edcba
