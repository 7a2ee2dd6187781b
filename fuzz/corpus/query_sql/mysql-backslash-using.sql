select t.a from t join u using (id) where t.b = 'it\'s' # comment
 and t.c like 'x%' limit 3