{ brace } (* star *) // line
x := $1F + 12 + 3.5e-2 + 1.; s := 'it''s'#13#10#$41'z';
a<>b<=c>=d..e^@f[1,2](g):h;
