; macro_open.a51 - a MACRO without its ENDM.
;
; Pass 1 stores every later line in the body and warns at its end; pass 2
; lists those lines without assembling them.

        ORG     0
        NOP
OPEN    MACRO   x
        MOV     A,#@x
        NOP
        END
