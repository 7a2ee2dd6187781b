// Routine forms: a function's result set through its name or Result from a routine nested in
// it, parameters of the routine around a nested one, out parameters (a text or an array starts
// empty), constants and expressions handed to const parameters and open arrays, default values.
// checked: fpc
program routineforms;
type TNumbers = array of Integer;
  TMode = (mFast, mSlow);

const Base = 10;
  Greeting = 'hello';

function Outer(n: Integer): Integer;
  procedure SetIt;
  begin
    Outer := n * 10; // the name of the function around this one is its result
  end;
begin
  SetIt;
end;

function NoArgs: Integer;
  procedure SetIt;
  begin
    NoArgs := 3;
  end;
begin
  SetIt;
  Result := Result + 1;
end;

function Joined: string;
  procedure Add(const s: string);
  begin
    Result := Result + s; // Result of the function around this procedure
  end;
begin
  Result := '';
  Add('a');
  Add('b');
end;

function Scaled(x: Integer): Integer;
  procedure Triple;
  begin
    x := x * 3;
  end;
begin
  Triple;
  Scaled := x;
end;

procedure Clear(out s: string; out n: Integer; out d: TNumbers);
begin
  WriteLn('in: [', s, '] ', Length(d));
  n := 1;
end;

procedure Fill(out s: string; out d: TNumbers);
begin
  s := s + 'new';
  SetLength(d, 2);
  d[1] := 9;
end;

function Total(const Items: array of Integer): Integer;
var i: Integer;
begin
  Result := 0;
  for i := Low(Items) to High(Items) do
    Result := Result + Items[i];
end;

function Twice(const x: Double): Double;
begin
  Result := x * 2;
end;

function Shout(const s: string): string;
begin
  Result := UpCase(s[1]) + Copy(s, 2, Length(s)) + '!';
end;

function Pick(n: Integer = Base * 2; Mode: TMode = mSlow; Flag: Boolean = False; Ch: Char = 'z'): string;
begin
  Str(n + Ord(Mode) * 100, Result);
  if Flag then
    Result := Result + Ch;
end;

procedure Later(a: Integer; const b: string = 'dflt'); forward;

procedure Later(a: Integer; const b: string);
begin
  WriteLn(a, b);
end;

var s: string;
  n: Integer;
  d: TNumbers;
begin
  WriteLn(Outer(4), ' ', NoArgs, ' ', Joined, ' ', Scaled(5));
  s := 'full';
  n := 7;
  SetLength(d, 4);
  Clear(s, n, d);
  WriteLn('[', s, '] ', n, ' ', Length(d));
  s := 'old';
  Fill(s, d);
  WriteLn(s, ' ', Length(d), ' ', d[0], d[1]);
  WriteLn(Total([1, 2, Base]), ' ', Total([]), ' ', Twice(Base):0:1, ' ', Shout(Greeting));
  WriteLn(Pick, ' ', Pick(), ' ', Pick(1, mFast), ' ', Pick(2, mFast, True), ' ', Pick(3, mSlow, True, 'q'));
  Later(1);
  Later(2, 'given');
end.
// expect: 40 4 ab 15
// expect: in: [] 0
// expect: [] 1 0
// expect: new 2 09
// expect: 13 0 20.0 Hello!
// expect: 120 120 1 2z 103q
// expect: 1dflt
// expect: 2given
