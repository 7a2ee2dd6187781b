// try/except with classes, try/finally with exit and break, raise again, native errors caught.
var i, n: Integer;
    log: string;
    err, calls;

function Next: Integer;
begin
  calls := calls + 1;
  Result := calls;
end;

procedure Risky(kind: Integer);
begin
  case kind of
    1: raise Exception.Create('plain');
    2: i := 1 div (kind - 2);
    3: i := StrToInt('abc');
    4: raise EConvertError.CreateFmt('bad %s %d', ['value', 4]);
  end;
end;

function Guarded: string;
begin
  Result := 'start';
  try
    Exit;
  finally
    WriteLn('finally after exit');
  end;
end;

begin
  for n := 1 to 4 do
    try
      Risky(n);
    except
      on E: EDivByZero do WriteLn('div: ', E.Message);
      on E: EConvertError do WriteLn(E.ClassName, ': ', E.Message);
      on E: Exception do WriteLn('other: ', E.Message);
    end;

  try
    try
      raise Exception.Create('inner');
    except
      WriteLn('handled once');
      raise;
    end;
  except
    on E: Exception do WriteLn('again: ', E.Message);
  end;

  WriteLn(Guarded);

  log := '';
  for n := 1 to 3 do
  begin
    try
      if n = 2 then Break;
      log := log + 'b';
    finally
      log := log + 'f';
    end;
  end;
  WriteLn(log);

  try
    Abort;
  except
    on E: EAbort do WriteLn('aborted');
  end;

  // exception objects are objects: with, is and as
  err := EConvertError.Create('m');
  with err do WriteLn(ClassName, ' ', Message);
  calls := 0;
  with err do WriteLn(Next, ' ', calls);   // the arguments of a call inside with run once
  WriteLn(err is Exception, ' ', err is EDivByZero, ' ', (err as Exception).Message);
  try
    WriteLn((err as EDivByZero).Message);
  except
    on E: Exception do WriteLn(E.ClassName, ': ', E.Message);
  end;
end.
// expect: other: plain
// expect: div: Division by zero
// expect: EConvertError: 'abc' is not a valid integer value
// expect: EConvertError: bad value 4
// expect: handled once
// expect: again: inner
// expect: finally after exit
// expect: start
// expect: bff
// expect: aborted
// expect: EConvertError m
// expect: 1 1
// expect: TRUE FALSE m
// expect: EInvalidCast: Invalid class typecast: EConvertError is not a EDivByZero
