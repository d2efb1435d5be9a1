; --a51: every generic JMP and CALL takes the shortest form that reaches,
; also when its target lies further on. SJMP reaches -128..+127 from the
; next instruction, AJMP and ACALL the next instruction's 2 KB block.

; Forward, at each boundary.
        ORG     0
        JMP     PLUS127         ; 80 7f
        DS      127
PLUS127: JMP    PLUS128         ; 21 03
        DS      128
PLUS128: JMP    INBLOCK         ; e1 ff
        JMP     NEXTBLOCK       ; 02 08 00
        CALL    INBLOCK         ; f1 ff
        CALL    NEXTBLOCK       ; 12 08 00
        ORG     07FDH
        JMP     INBLOCK         ; 80 00
INBLOCK: NOP                    ; 00
NEXTBLOCK: JMP  $               ; 80 fe

; Backward, at each boundary.
        ORG     1000H
MINUS128: NOP                   ; 00
        DS      125
        JMP     MINUS128        ; 80 80
MINUS129: NOP                   ; 00
        DS      126
        JMP     MINUS129        ; 01 80
        CALL    MINUS129        ; 11 80
        ORG     1800H
        JMP     MINUS128        ; 02 10 00
        CALL    MINUS128        ; 12 10 00

; A chain: the long JMP FAR1 pushes EDGE1 from +127 to +128, so JMP EDGE1
; becomes AJMP. Then JMP FAR2 pushes EDGE2 past the end of the block: JMP
; EDGE2 becomes LJMP, which pushes EDGE2 on again.
        ORG     2000H
        JMP     EDGE1           ; 01 82
        JMP     FAR1            ; 02 30 00
        DS      125
EDGE1:  NOP                     ; 00
        ORG     2700H
        JMP     EDGE2           ; 02 28 01
        JMP     FAR2            ; 02 30 01
        DS      0FBH
EDGE2:  NOP                     ; 00

        ORG     3000H
FAR1:   NOP                     ; 00
FAR2:   JMP     FAR1            ; 80 fd
        END
