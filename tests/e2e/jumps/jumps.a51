; generic JMP and CALL choose their form; AJMP/ACALL and the 2K block;
; complemented bits (ANL, ORL only); MOV dir,dir: source first; address-mode messages
FLAG    BIT     20h.3
        ORG     0100h
        AJMP    0234h           ; 41 34
BACK200:
        NOP
        DS      98
BACK100:
        NOP
        DS      99
        JMP     BACK100         ; 100 back: SJMP
        JMP     BACK200         ; 200 back in the same block: AJMP
        JMP     AHEAD           ; ahead: LJMP
        JMP     $               ; to itself: LJMP
        CALL    AHEAD           ; ahead: LCALL
        CALL    BACK200         ; behind, same block: ACALL
        JMP     @A+DPTR         ; 73
        JMP     @B
AHEAD:  ORL     C,/FLAG         ; a0 03
        ANL     C,/FLAG         ; b0 03
        MOV     C,/FLAG         ; a2 03
        MOV     40h,30h         ; 85 30 40
        MOV     DPTR,#1234h     ; 90 12 34
        INC
        INC     #5
        MOV     A ,#5
        ORG     07FEh
        AJMP    0234h           ; next instruction is in the next block
        ACALL   0900h
