; --asm51: only the 8051 register and bit names are predefined; the
; control-character and truth names and koral's directive words that ASM51
; does not reserve are plain names.
CR      EQU     0DH
LF      EQU     0AH
ON      EQU     1
TRUE    EQU     0FFH
KORAL   EQU     51
TITLE:  DB      'MON51',0       ; 4d 4f 4e 35 31 00
PRINT:  DB      CR,LF           ; 0d 0a
LIST:   DB      ON,TRUE,KORAL   ; 01 ff 33
PAGE    DATA    40H
BASE    EQU     16
DEFINE: NOP                     ; 00
        MOV     PAGE,#BASE      ; 75 40 10
        SJMP    DEFINE          ; 80 fa
        CALL    print           ; 11 06
        MOV     A,SP            ; e5 81
        SETB    RS0             ; d2 d3
        MOV     A,#_KORAL       ; 74 01
; TITLE, EJECT, SEG and the others name nothing by themselves now.
        EJECT
        END
