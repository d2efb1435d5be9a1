; --asm51: DW stores the high byte first, as Intel's object format has it.
        ORG     0
TABLE:  DW      1234H           ; 12 34
        DW      1,2             ; 00 01 00 02
        DW      TABLE, NEXT     ; 00 00 00 0e
        DW      'AB', -1        ; 41 42 ff ff
NEXT:   MOV     DPTR,#1234H     ; 90 12 34
        END
