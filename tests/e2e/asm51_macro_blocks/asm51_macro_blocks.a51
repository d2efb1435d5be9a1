; --asm51 repeat blocks expanded where they stand (the ENDM row shows the
; first statement), LOCAL labels of their own per expansion, EXITM (also
; inside an IF) and NUL.
$GEN
        REPT    3
        NOP
        ENDM                    ; 00
        IRP     V,<1,2,3>
        DB      V
        ENDM                    ; 01
        IRPC    C,AB
        DB      'C&C'
        ENDM                    ; 41 41
        REPT    0
        NOP
        ENDM
WAIT    MACRO   N
        LOCAL   AGAIN
        MOV     R7,#N
AGAIN:  DJNZ    R7,AGAIN
        ENDM
        WAIT    3               ; 7f 03
        WAIT    4               ; 7f 04
FILL    MACRO   N, B
        REPT    N
        DB      B
        ENDM
        ENDM
        FILL    2, 0FFH
OPT     MACRO   X
        IF      NUL X
        EXITM
        ENDIF
        MOV     A,#X
        ENDM
        OPT
        OPT     9
        IF      NOT NUL X
        NOP
        ENDIF
        REPT    5
        INC     A
        EXITM
        ENDM                    ; 04
        END
