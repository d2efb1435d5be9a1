; --asm51 operators, bound as ASM51 binds them: HIGH LOW, then * / MOD SHL
; SHR, then + -, then the comparisons, then NOT, AND, and OR with XOR.
        DB      1 SHL 2 + 1     ; 05
        DB      2 + 3 * 4       ; 0e
        DB      17 MOD 5 SHL 1  ; 04
        DB      HIGH 1234H + 1  ; 13
        DB      LOW (1234H + 1) ; 35
        DB      NOT 1 + 1       ; fd
        DB      NOT 0 AND 0FH   ; 0f
        DB      1 OR 2 XOR 3    ; 00
        DB      6 AND 3 OR 8    ; 0a
        DB      3 = 3, 3 <> 3   ; 01 00
        DB      2 < 3, 2 <= 2   ; 01 01
        DB      2 > 3, 2 >= 3   ; 00 00
        DB      2 EQ 2, 2 NE 2  ; 01 00
        DB      2 LT 1, 2 GT 1  ; 00 01
        DB      2 LE 1, 2 GE 1  ; 00 01
        DB      1 + 1 = 2       ; 01
        DB      0F0H AND 3CH    ; 30
        DB      100 / 7         ; 0e
        DB      16 SHR 2        ; 04
        DB      1 << 3 + 1      ; 09
        DB      5 & 3 | 8       ; 09
        DB      -1              ; ff
        DB      not 0 and 1     ; 01
        END
