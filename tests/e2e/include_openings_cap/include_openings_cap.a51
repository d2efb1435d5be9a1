; Every INCLUDE opens a file: a run opens at most 10,000, so that a source
; that includes in a loop ends. The 10,001st opening is refused.
M1      MACRO
        INCLUDE i.a51
        INCLUDE i.a51
        INCLUDE i.a51
        INCLUDE i.a51
        INCLUDE i.a51
        INCLUDE i.a51
        INCLUDE i.a51
        INCLUDE i.a51
        INCLUDE i.a51
        INCLUDE i.a51
        ENDM
M2      MACRO
        M1
        M1
        M1
        M1
        M1
        M1
        M1
        M1
        M1
        M1
        ENDM
M3      MACRO
        M2
        M2
        M2
        M2
        M2
        M2
        M2
        M2
        M2
        M2
        ENDM
        NOLIST
        M3
        M3
        M3
        M3
        M3
        M3
        M3
        M3
        M3
        M3
        LIST
        INCLUDE i.a51
        END
