; macro_listing.a51 - how expansions are listed.
;
; The first statement of an expansion shows the invocation line; later ones
; show "+". Without GEN (the default) a "+" statement that generates no
; bytes is not listed; with GEN every one is, ending with an empty "+" row.

NOTHING MACRO
        ENDM

BUMP2   MACRO   reg
        INC     @reg
        INC     @reg
        ENDM

SETUP   MACRO
; a comment line of the body
        CLR     A
        BUMP2   R0
COUNT   EQU     3
        NOTHING
        MOV     R1,#COUNT
        ENDM

        ORG     0
        SETUP
        NOTHING
        GEN     ON
        SETUP
        NOTHING
        NOGEN
        BUMP2   R3
        $GEN    1
        BUMP2   R4
        $NOGEN
        END
