select `Or`,q,qdy from `ue
`.oj