; --asm51: a name followed by a colon is a label wherever it starts, and
; the defining directives work indented too. EQU and SET may name a register.
        ORG     0
    START:  NOP                 ; 00
            SJMP    START       ; 80 fd
    NEXT:                       ; a label alone
    LIMIT   EQU     10
      COUNT SET     1
      COUNT SET     COUNT+1
    BUF     DATA    30H
    IBUF    IDATA   90H
    XBUF    XDATA   1000H
    ENTRY   CODE    0800H
    FLAG    BIT     20H.1
            MOV     A,#LIMIT+COUNT  ; 74 0c
            MOV     BUF,IBUF        ; 85 90 30
            MOV     DPTR,#XBUF      ; 90 10 00
            LJMP    ENTRY           ; 02 08 00
            SETB    FLAG            ; d2 01
            SJMP    NEXT            ; 80 f1
; Register names.
PNTR    EQU     R0
COUNTER EQU     R7
ACCU    EQU     A
        MOV     A,@PNTR         ; e6
        INC     PNTR            ; 08
        MOV     COUNTER,#3      ; 7f 03
        DJNZ    COUNTER,$       ; df fe
        MOV     ACCU,PNTR       ; e8
    SAVE EQU PNTR
        MOV     @SAVE,#1        ; 76 01
TMP     SET     R1
        MOV     A,@TMP          ; e7
TMP     SET     R2
        MOV     A,TMP           ; ea
; A macro defined indented.
    TWICE   MACRO   x
            INC     x
            INC     x
            ENDM
            TWICE   R3          ; 0b
; Errors: only R0 and R1 work as pointers; a register is no value; an EQU
; register cannot change.
        MOV     A,@COUNTER
        MOV     A,#PNTR+1
PNTR    EQU     R1
        END
