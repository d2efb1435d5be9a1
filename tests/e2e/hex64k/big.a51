; fills the whole 64 KB address space
        ORG     0
        DS      8192,0
        DS      8192,11h
        DS      8192,22h
        DS      8192,33h
        DS      8192,44h
        DS      8192,55h
        DS      8192,66h
        DS      8191,77h
        DB      0FFh
