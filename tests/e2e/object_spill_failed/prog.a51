; prog.a51 - record text beyond 1 MiB waits in a temporary file until the
; end of the run. Here files may hold at most 1000 KB (cmd), so that file
; cannot take it: the records are given up, the object file gets none of
; them, and standard error says so, as it does when the object file itself
; cannot be written.
        NOLIST
        DS      8000,1
        DS      8000,2
        DS      8000,3
        DS      8000,4
        DS      8000,5
        DS      8000,6
        DS      8000,7
        DS      8000,8
        DS      8000,9
        DS      8000,10
        DS      8000,11
        DS      8000,12
        DS      8000,13
        DS      8000,14
        DS      8000,15
        DS      8000,16
        DS      8000,17
        DS      8000,18
        DS      8000,19
        DS      8000,20
        DS      8000,21
        DS      8000,22
        DS      8000,23
        DS      8000,24
        DS      8000,25
        DS      8000,26
        DS      8000,27
        DS      8000,28
        DS      8000,29
        DS      8000,30
        DS      8000,31
        DS      8000,32
        DS      8000,33
        DS      8000,34
        DS      8000,35
        DS      8000,36
        DS      8000,37
        DS      8000,38
        DS      8000,39
        DS      8000,40
        DS      8000,41
        DS      8000,42
        DS      8000,43
        DS      8000,44
        DS      8000,45
        DS      8000,46
        DS      8000,47
        DS      8000,48
        DS      8000,49
        DS      8000,50
        DS      8000,51
        DS      8000,52
        DS      8000,53
        DS      8000,54
        DS      8000,55
        DS      8000,56
        DS      8000,57
        DS      8000,58
        DS      8000,59
        DS      8000,60
