; --asm51 standard macros: each error, and a definition left open.
PAIR    MACRO   X, Y
        DB      X, Y
        ENDM
        PAIR    1, 2, 3
        PAIR    <1, 2
        EXITM
        LOCAL   L
        ENDM
PAIR    MACRO   Z
        ENDM
BAD     MACRO   1X, X, X
        ENDM
LATE    MACRO
        NOP
        LOCAL   L
        ENDM
        LATE
REC     MACRO
        REC
        ENDM
        REC
        IRP     , <1>
        ENDM
OPEN    MACRO
        NOP
        END
