; relative branch limits: 127 forwards and 128 backwards are the last that fit
        ORG     0
        SJMP    FWD127          ; 0000, next 0002, target 0081: +127
        DS      127
FWD127: SJMP    FWD128          ; 0081, next 0083, target 0103: +128
        DS      128
FWD128: NOP
BACK128:
        DS      126
        SJMP    BACK128         ; 0104 back to 0104-128 from 0186
BACK129:
        DS      127
        SJMP    BACK129         ; one byte too far
        DJNZ    R7,BACK129      ; register branch, far as well
        CJNE    R5,#3,HERE      ; bd 03 00
HERE:   CJNE    A,#1 HERE       ; comma missing before the target
        JZ      LATER           ; a forward branch: no message in pass 1
LATER:  RET
