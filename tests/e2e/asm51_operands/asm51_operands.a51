; --asm51 operands: blanks between the tokens, '_' continues a name, and a
; plain number or constant is a bit address wherever a bit is needed.
FLAGS   DATA    21H
C_FLAG  BIT     20H.0
A_1     EQU     3
R0_SAVE DATA    30H
DPTR_LO DATA    31H
        MOV     A , @R0         ; e6
        MOV     A , # 5         ; 74 05
        MOV     @ R1 , A        ; f7
        MOVC    A, @A + DPTR    ; 93
        MOVC    A , @ A + PC    ; 83
        MOVX    A, @DPTR        ; e0
        MOVX    @R0 , A         ; f2
        JMP     @A + DPTR       ; 73
        ADD     A , R7          ; 2f
        MOV     R0_SAVE , A     ; f5 30
        MOV     A , A_1         ; e5 03
        MOV     DPTR_LO , #0    ; 75 31 00
        SETB    C_FLAG          ; d2 00
        MOV     C , 17H         ; a2 17
        MOV     17H , C         ; 92 17
        ORL     C , /20H        ; a0 20
        ANL     C , FLAGS.1     ; 82 09
        SETB    0D7H            ; d2 d7
        CLR     FLAGS+1         ; c2 22
        JB      20H , $         ; 20 20 fd
        JNB     ACC.7 , $       ; 30 e7 fd
        CPL     FLAGS.7         ; b2 0f
        MOV     C , P1.3        ; a2 93
        END
