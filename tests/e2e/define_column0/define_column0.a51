; A defined name is replaced wherever it stands, the line's first column
; included: here as a label, where the line also uses a second defined
; name after it, and as the only word of a line. The label HERE must
; exist and be 0002, and the bytes must be the replacements.
        DEFINE  LBL HERE
        DEFINE  VAL 7
        DEFINE  OP NOP
        DB      1,2
LBL:    DB      VAL,LBL ; 07 02
OP
        DW      HERE
        END
