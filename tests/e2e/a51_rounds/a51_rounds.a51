; Pass 1 is taken again until the generic jumps keep their sizes; every
; round starts from the state before pass 1, and the next round takes back
; what one wrote: the unknown control is shown once in each pass, no macro,
; label, EQU or SET is defined twice, and the include file is read as in
; one pass 1.
$FROB
$TITLE(rounds)
        ORG     0
        INCLUDE a51_rounds.inc
COUNT   SET     0
GOFAR   MACRO
        JMP     FAR
COUNT   SET     COUNT + 1
        ENDM
START:  JMP     NEAR            ; 80 08
        GOFAR
        CALL    SUB             ; 11 0d
        DB      COUNT           ; 01
        DB      INC_VALUE       ; 05
        DB      SIZE            ; 0d
NEAR:   GOFAR
SUB:    RET                     ; 22
SIZE    EQU     SUB - START
        IF      SIZE EQ 0DH
        DB      1               ; 01
        ELSE
        DB      2
        ENDIF
        ORG     800H
FAR:    JMP     START           ; 02 00 00
        END
