; cjne_comma.a51 - the character that stands where the comma before a CJNE
; target belongs is consumed whatever it is; the target is read after it.
; Here a ';' takes the comma's place: one message, and LBL is still the
; target (b4 01 03).
        ORG     0
        CJNE    A,#1;LBL
        CJNE    R5,#3,LBL       ; bd 03 00
LBL:    NOP                     ; 00
