// Recursion as deep as ordinary programs go: ten thousand calls of a function, and mutual
// recursion through a try block, run to the end.
// checked: fpc
program recursion;

function SumTo(n: Integer): Integer;
begin
  if n = 0 then
    Result := 0
  else
    Result := n + SumTo(n - 1);
end;

function IsEven(n: Integer): Boolean; forward;

function IsOdd(n: Integer): Boolean;
begin
  try
    if n = 0 then
      Result := False
    else
      Result := IsEven(n - 1);
  finally
  end;
end;

function IsEven(n: Integer): Boolean;
begin
  if n = 0 then
    Result := True
  else
    Result := IsOdd(n - 1);
end;

begin
  WriteLn(SumTo(10000));
  WriteLn(IsEven(20000), ' ', IsOdd(7));
end.
// expect: 50005000
// expect: TRUE TRUE
