; prog.a51 - record text beyond 1 MiB waits in a temporary file until the
; end of the run; when that file cannot take it, the text stays in memory
; up to 16 MiB. Here files may hold at most 1000 KB (cmd), and the source
; emits 6,400,000 bytes, more than 16 MiB of records: the records are given
; up, the object file gets none of them, and standard error says so, as it
; does when the object file itself cannot be written.
        NOLIST
TEN     MACRO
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
        ENDM
EIGHTY  MACRO
        TEN
        TEN
        TEN
        TEN
        TEN
        TEN
        TEN
        TEN
        ENDM
        EIGHTY
        EIGHTY
        EIGHTY
        EIGHTY
        EIGHTY
        EIGHTY
        EIGHTY
        EIGHTY
        EIGHTY
        EIGHTY
