; UNDEF NOP in the middle removes NOP for the whole of pass 2; nop remains.
; DUPSYM gives MOV the second name LD.
        NOP
        nop
        UNDEF   NOP
        NOP
        DUPSYM  MOV LD
        LD      A,#1
        ld      A,#2
        mov     A,#3
