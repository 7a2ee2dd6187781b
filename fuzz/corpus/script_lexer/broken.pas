s := 'open
{ open
#99999 ç € ?