; The source of a51_operators under --asm51, which binds as Intel's ASM51,
; loosest first: OR XOR, AND, NOT, the comparisons, + -, * / MOD SHL SHR.
        DB      1 SHL 2 + 1     ; 05
        DB      1 + 2 SHL 1     ; 05
        DB      1 << 2 + 1      ; 05
        DB      2 SHL 3 MOD 5   ; 01
        DB      NOT 1 + 1       ; fd
        DB      HIGH (NOT 1 + 1) ; ff
        DB      NOT 1 EQ 0      ; ff
        DB      1 OR 2 AND 0    ; 01
        DB      8 | 1 & 0       ; 08
        DB      4 AND 6 EQ 4    ; 00
        DB      3 = 3 AND 1     ; 01
        DB      1 EQ 1 OR 2 EQ 2 ; 01
        DB      (1 EQ 1) OR (2 EQ 2) ; 01
        DB      2 * 3 MOD 4     ; 02
        DB      2 + 3 * 4       ; 0e
        DB      HIGH (-1 SHR 1) ; 7f
        DB      HIGH 1234H + 1  ; 13
        DB      not 1 + 1       ; fd
        END
