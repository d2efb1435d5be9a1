; A generic JMP or CALL whose target is a name not defined yet, plus or
; minus a constant, takes the long form in pass 1 as in pass 2: the undefined
; value 0FFFFH plus 4 wraps below the location and used to pick the short
; form there, moving every later label.
        ORG     100H
        CALL    FWD+4           ; 12 01 11
        JMP     FWD+1           ; 02 01 0e
        CALL    FWD-1           ; 12 01 0c
        JMP     FWD-0FFF0H      ; 02 01 1d
        NOP                     ; 00
FWD:    NOP                     ; 00
BACK:   RET                     ; 22
        CALL    BACK            ; 31 0e
        JMP     BACK            ; 80 fb
        END
