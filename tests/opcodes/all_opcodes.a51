; Every defined MCS-51 opcode (00h-0FFh except the reserved 0A5h) at least
; once, with every register variant R0-R7 and @R0/@R1. Assembled with -b the
; code starts at address 0 and has no gaps, so the binary image is the
; concatenation of expected.txt line by line. The addresses in the comments
; are what the branch offsets in expected.txt are counted from; keep them
; right when editing anything above a branch.

; ---- one byte, no operand (0000) ----
TOP:    NOP
        RET
        RETI
        MUL     AB
        DIV     AB
        JMP     @A+DPTR

; ---- accumulator and carry (0006) ----
        RR      A
        RRC     A
        RL      A
        RLC     A
        SWAP    A
        DA      A
        CLR     A
        CPL     A
        INC     A
        DEC     A
        CLR     C
        CPL     C
        SETB    C
        INC     DPTR

; ---- bit operands (0014): names and "." make bits, plain numbers are
; direct addresses, which the bit instructions below also accept ----
        CLR     TR0
        CPL     20h.3
        SETB    ACC.7
        CLR     7Fh
        CPL     0D5h
        SETB    08h
        MOV     C,P1.4
        MOV     2Ah.5,C
        ANL     C,EA
        ANL     C,/RS0
        ORL     C,TI
        ORL     C,/21h.0

; ---- stack (002C) ----
        PUSH    ACC
        POP     PSW

; ---- long and absolute jumps and calls (0030) ----
        LJMP    1234h
        LCALL   0ABCDh
        AJMP    0012h
        AJMP    0123h
        AJMP    0234h
        AJMP    0345h
        AJMP    0456h
        AJMP    0567h
        AJMP    0678h
        AJMP    0789h
        ACALL   0087h
        ACALL   0198h
        ACALL   02A9h
        ACALL   03BAh
        ACALL   04CBh
        ACALL   05DCh
        ACALL   06EDh
        ACALL   07FEh
        AJMP    TOP
        ACALL   TOP

; ---- relative branches (005A) ----
BRA1:   SJMP    BRA1
        JC      BRA2
        JNC     BRA1
        JZ      BRA2
BRA2:   JNZ     BRA1

; ---- bit jumps (0064) ----
BRB1:   JB      P3.2,BRB2
        JNB     CY,BRB1
        JBC     TF1,BRB2
        JB      20h,BRB1
        JNB     2Fh,BRB2
        JBC     44h,BRB1

; ---- compare and jump (0076) ----
BRB2:   CJNE    A,#55h,BRC1
        CJNE    A,P2,BRB2
        CJNE    @R0,#10h,BRC1
        CJNE    @R1,#11h,BRB2
        CJNE    R0,#20h,BRC1
        CJNE    R1,#21h,BRB2
        CJNE    R2,#22h,BRC1
        CJNE    R3,#23h,BRB2
        CJNE    R4,#24h,BRC1
        CJNE    R5,#25h,BRB2
        CJNE    R6,#26h,BRC1
        CJNE    R7,#27h,BRB2

; ---- decrement and jump (009A) ----
BRC1:   DJNZ    R0,BRC1
        DJNZ    R1,BRD1
        DJNZ    R2,BRC1
        DJNZ    R3,BRD1
        DJNZ    R4,BRC1
        DJNZ    R5,BRD1
        djnz    r6,BRC1
        DJNZ    R7,BRD1
        DJNZ    30h,BRC1
        DJNZ    7Fh,BRD1

; ---- MOV (00B0); no branches from here on ----
BRD1:   MOV     A,R0
        MOV     A,R1
        MOV     A,R2
        MOV     A,R3
        MOV     A,R4
        MOV     A,R5
        MOV     A,R6
        MOV     A,R7
        MOV     A,30h
        MOV     A,@R0
        MOV     A,@R1
        MOV     A,#0C3h
        MOV     R0,A
        MOV     R1,A
        MOV     R2,A
        MOV     R3,A
        MOV     R4,A
        MOV     R5,A
        MOV     R6,A
        MOV     R7,A
        MOV     R0,31h
        MOV     R1,32h
        MOV     R2,33h
        MOV     R3,34h
        MOV     R4,35h
        MOV     R5,36h
        MOV     R6,37h
        MOV     R7,38h
        MOV     R0,#40h
        MOV     R1,#41h
        MOV     R2,#42h
        MOV     R3,#43h
        MOV     R4,#44h
        MOV     R5,#45h
        MOV     R6,#46h
        MOV     R7,#47h
        MOV     50h,A
        MOV     51h,R0
        MOV     52h,R1
        MOV     53h,R2
        MOV     54h,R3
        MOV     55h,R4
        MOV     56h,R5
        MOV     57h,R6
        MOV     58h,R7
        MOV     40h,30h
        MOV     60h,@R0
        MOV     61h,@R1
        MOV     62h,#0AAh
        MOV     @R0,A
        MOV     @R1,A
        MOV     @R0,63h
        MOV     @R1,64h
        MOV     @R0,#65h
        MOV     @R1,#66h
        MOV     DPTR,#0BEEFh

; ---- MOVC and MOVX (fixed operand text, no blanks inside) ----
        MOVC    A,@A+DPTR
        movc    a,@a+pc
        MOVX    A,@DPTR
        MOVX    A,@R0
        MOVX    A,@R1
        MOVX    @DPTR,A
        MOVX    @R0,A
        movx    @r1,a

; ---- ADD ----
        ADD     A,#01h
        ADD     A,70h
        ADD     A,@R0
        ADD     A,@R1
        ADD     A,R0
        ADD     A,R1
        ADD     A,R2
        ADD     A,R3
        ADD     A,R4
        ADD     A,R5
        ADD     A,R6
        ADD     A,R7

; ---- ADDC ----
        ADDC    A,#02h
        ADDC    A,71h
        ADDC    A,@R0
        ADDC    A,@R1
        ADDC    A,R0
        ADDC    A,R1
        ADDC    A,R2
        ADDC    A,R3
        ADDC    A,R4
        ADDC    A,R5
        ADDC    A,R6
        ADDC    A,R7

; ---- SUBB ----
        SUBB    A,#03h
        SUBB    A,72h
        SUBB    A,@R0
        SUBB    A,@R1
        SUBB    A,R0
        SUBB    A,R1
        SUBB    A,R2
        SUBB    A,R3
        SUBB    A,R4
        SUBB    A,R5
        SUBB    A,R6
        SUBB    A,R7

; ---- ORL ----
        ORL     73h,A
        ORL     P1,#0Fh
        ORL     A,#04h
        ORL     A,74h
        ORL     A,@R0
        ORL     A,@R1
        ORL     A,R0
        ORL     A,R1
        ORL     A,R2
        ORL     A,R3
        ORL     A,R4
        ORL     A,R5
        ORL     A,R6
        ORL     A,R7

; ---- ANL ----
        ANL     75h,A
        ANL     IE,#7Fh
        ANL     A,#05h
        ANL     A,76h
        ANL     A,@R0
        ANL     A,@R1
        ANL     A,R0
        ANL     A,R1
        ANL     A,R2
        ANL     A,R3
        ANL     A,R4
        ANL     A,R5
        ANL     A,R6
        ANL     A,R7

; ---- XRL ----
        XRL     77h,A
        XRL     B,#0F0h
        XRL     A,#06h
        XRL     A,78h
        XRL     A,@R0
        XRL     A,@R1
        XRL     A,R0
        XRL     A,R1
        XRL     A,R2
        XRL     A,R3
        XRL     A,R4
        XRL     A,R5
        XRL     A,R6
        XRL     A,R7

; ---- XCH and XCHD ----
        XCH     A,79h
        XCH     A,@R0
        XCH     A,@R1
        XCH     A,R0
        XCH     A,R1
        XCH     A,R2
        XCH     A,R3
        XCH     A,R4
        XCH     A,R5
        XCH     A,R6
        XCH     A,R7
        XCHD    A,@R0
        XCHD    A,@R1

; ---- INC and DEC ----
        INC     7Ah
        INC     @R0
        INC     @R1
        INC     R0
        INC     R1
        INC     R2
        INC     R3
        INC     R4
        INC     R5
        INC     R6
        INC     R7
        DEC     7Bh
        DEC     @R0
        DEC     @R1
        DEC     R0
        DEC     R1
        DEC     R2
        DEC     R3
        DEC     R4
        DEC     R5
        DEC     R6
        DEC     R7
