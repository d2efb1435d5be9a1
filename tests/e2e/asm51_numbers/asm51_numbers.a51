; --asm51 names and numbers: '?' in names, octal Q, C's 0x, '$' between
; digits, unary '+', and A.n for the accumulator's bits.
?TMP    EQU     17Q
X?1     DATA    30H
?C_START:
        MOV     A,#?TMP         ; 74 0f
        MOV     X?1,#17o        ; 75 30 0f
        MOV     A,#0x1F         ; 74 1f
        MOV     A,#0X7b         ; 74 7b
        MOV     A,#1111$0000B   ; 74 f0
        MOV     DPTR,#0FF$FEH   ; 90 ff fe
        MOV     DPTR,#1$2$3$4   ; 90 04 d2
        MOV     A,#+5           ; 74 05
        MOV     A,#-(+2)        ; 74 fe
        SETB    A.3             ; d2 e3
        CLR     a.0             ; c2 e0
        MOV     C,A . 7         ; a2 e7
        JB      A.1,?C_START    ; 20 e1 e2
    ?LOCAL: SJMP ?LOCAL         ; 80 fe
        AJMP    ?C_START        ; 01 00
; Faults of the new forms keep the reader's messages.
        MOV     A,#18Q
        MOV     A,#0x
        MOV     A,#1$$0
        END
