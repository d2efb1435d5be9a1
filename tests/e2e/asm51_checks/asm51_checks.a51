; --asm51 checks what the default language lets pass: bit numbers above 7,
; values that do not fit a byte, text after a statement.
        SETB    20H.7           ; d2 07
        MOV     A,#-1           ; 74 ff
        MOV     A,#NOT 5        ; 74 fa
        MOV     A,#0FF80H       ; 74 80
        DB      -1,255,NOT 0    ; ff ff ff
        MOV     A,R0            ; e8
        MUL     AB              ; a4
        div     ab              ; 84
        JMP     @A + DPTR       ; 73
        CJNE    A,#1,$          ; b4 01 fd
        DS      2,0AAH          ; aa aa
        DB      1,2             ; 01 02
; A forward reference decides in pass 2 only: these fit once it is known.
        MOV     A,#FWD          ; 74 12
        SETB    20H.BITNO       ; d2 03
        DB      FWD             ; 12
FWD     EQU     12H
BITNO   EQU     3
; Errors, each with the bytes still placed.
        SETB    20H.8
        CLR     P1.9
        MOV     A,#300
        MOV     300H,#1
        MOV     30H,1234H
        CJNE    A,#256,$
        DB      256,1
        DS      2,100H
        MOV     A,#LATER
LATER   EQU     2345H
        MOV     A,R0 R1
        NOP     X
        RET     ,
        SJMP    $ ,5
        MOV     A,#5)
        MOV     A,R0,R1
        DB      1,2 )
        JMP     $ X
        CALL    $ )
Y       EQU     5,6
Z       DATA    30H)
; A branch out of reach keeps its own message.
        SJMP    $+200
        END
