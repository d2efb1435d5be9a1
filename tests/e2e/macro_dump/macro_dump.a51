; macro_dump.a51 - the -p dump of the macro store.
;
; Each macro shows its number, its parameter names in braces and its body
; lines as stored: each ends in a blank before its newline. A comment after
; the parameters gives more names.

PAIR    MACRO   first,second ; more words
        MOV     @first,#@second
        MOV     @@R0,A
        ENDM
NONE    MACRO
        ENDM
        DEFINE  WIDTH 8
ONE     MACRO   n
        DB      WIDTH,@n
        ENDM
        ORG     0
        PAIR    R1,2
        ONE     3
        END
