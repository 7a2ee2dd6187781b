uses SysUtils;
const K = 2; T: string = 'x';
var a: array[1..3] of Integer; b, c: Double; d: array of string;
function F(x: Integer = 1; var y): Integer; forward;
function F(x: Integer = 1; var y): Integer;
var i: Integer;
begin
  for i := x downto 0 do if i mod K = 0 then Continue else y := y + i;
  case x of 1, 2..3: Result := 1; 'a': Exit(2); else Result := -x; end;
end;
procedure P(Sender);
begin
  with Sender do try raise Exception.Create('e'); except on E: EConvertError do raise; else ; end;
  repeat b := b / 2 until (b < 1) or not (c in [1..5]);
  while True do begin try Break finally c := c * 2 end end;
end;
a[1] := F(1, c) shl 2 xor 3; Button1.OnClick := 'P';
