; --a51 binds the operators as Keil's A51 does, loosest first: the
; comparisons, AND OR XOR, SHL SHR, + -, * / MOD, and NOT HIGH LOW.
        DB      1 SHL 2 + 1     ; 08
        DB      1 + 2 SHL 1     ; 06
        DB      1 << 2 + 1      ; 08
        DB      2 SHL 3 MOD 5   ; 10
        DB      NOT 1 + 1       ; ff
        DB      HIGH (NOT 1 + 1) ; ff
        DB      NOT 1 EQ 0      ; 00
        DB      1 OR 2 AND 0    ; 00
        DB      8 | 1 & 0       ; 00
        DB      4 AND 6 EQ 4    ; 01
        DB      3 = 3 AND 1     ; 00
        DB      1 EQ 1 OR 2 EQ 2 ; 00
        DB      (1 EQ 1) OR (2 EQ 2) ; 01
        DB      2 * 3 MOD 4     ; 02
        DB      2 + 3 * 4       ; 0e
        DB      HIGH (-1 SHR 1) ; 7f
        DB      HIGH 1234H + 1  ; 13
        DB      not 1 + 1       ; ff
        END
