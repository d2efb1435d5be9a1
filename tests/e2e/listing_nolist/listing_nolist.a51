; a NOLIST never undone: pass 2 starts with the listing off and lists only
; from the LIST on
        NOP
        LIST
        NOP
        NOLIST
        NOP
