; base_underscore.a51 - in any base a number ends at the first character
; that is neither a letter nor a digit, so '_' is never a digit, even in a
; base above 99, where every letter is one.
        BASE    100
        DW      1_              ; ff ff
        DW      12              ; 66 00
        DW      1Z
        BASE    10T
        DW      1_              ; ff ff
