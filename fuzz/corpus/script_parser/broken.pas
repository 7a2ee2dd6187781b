begin if then else case of end; x := (1 + ; procedure ( begin end. ]]] )
