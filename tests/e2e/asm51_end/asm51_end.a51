; --asm51: END ends the source; the lines after it are listed only.
        INCLUDE part.inc
        MOV     A,#1            ; 74 01
        END
        MOV     A,#2
this line would be an error
        DB      'x
