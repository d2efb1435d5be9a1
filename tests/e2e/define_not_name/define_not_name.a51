; DEFINE, UNDEF and DUPSYM need a name: a colon after them (a label DEFINE
; was meant) draws "Name expected" and defines nothing, so the colons of
; later lines keep working.
DEFINE: NOP
UNDEF:  NOP
DUPSYM: NOP
        DUPSYM  MOV :
START:  MOV     A,#1            ; 74 01
        SJMP    START           ; 80 fc
        END
