; A name with several dots is kept whole: prog.v2.lst, prog.v2.hex.
        RET                     ; 22
        END
