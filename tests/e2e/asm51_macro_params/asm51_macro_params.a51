; --asm51 standard macros: parameters replaced as whole words in any case
; (before any symbol of that name), '&' joins, the 8051 indirect operands
; written as they are, <...> and missing arguments, ";;" comments dropped,
; macros that call macros. GEN lists every expansion line.
$GEN
COUNT   EQU     10
DELAY   MACRO   COUNT
        MOV     R7,#COUNT       ;; the parameter, not the constant
        ENDM
        DELAY   5               ; 7f 05
        MOV     A,#COUNT        ; 74 0a
SAVE    MACRO   N
        PUSH    AR&N
        ENDM
        SAVE    3               ; c0 03
PTRS    MACRO   reg
        MOV     A,@R0
        MOVX    @DPTR,A
        MOVC    A,@A+DPTR
        MOV     @R1,A
        INC     Reg
        ENDM
        PTRS    R2              ; e6
TEXT    MACRO   C
        DB      'C&C', "X&C", 'C'
        ENDM
        TEXT    A               ; 41 41 58 41 43
PAIR    MACRO   X, Y
        DB      X
        IF      NUL Y
        DB      0
        ELSE
        DB      Y
        ENDIF
        ENDM
        PAIR    <1,2>, 5        ; 01 02
        PAIR    7               ; 07
TWICE   MACRO   V
        DELAY   V
        DELAY   V+1
        ENDM
        TWICE   2               ; 7f 02
        END
