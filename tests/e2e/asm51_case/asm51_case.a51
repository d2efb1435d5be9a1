; --asm51: names, mnemonics, directives, operators and register names in
; any case. The symbol report shows each name as first written.
        Org     100h
Count   Equ     5
Loop:   mov     a,#Acc          ; 74 e0
        MOV     A,#count        ; 74 05
        Mov     R7,#COUNT Shl 1 ; 7f 0a
        djnz    r7,LOOP         ; df f8
        mov     Dptr,#loop      ; 90 01 00
        movx    a,@DPTR         ; e0
        Movx    @dptr,A         ; f0
        setb    Cy              ; d2 d7
        mov     c,p1.0          ; a2 90
        clr     acc.7           ; c2 e7
        anl     a,#high 1234h   ; 54 12
        orl     a,#Low 1234h    ; 44 34
        mov     a,#5 mod 3      ; 74 02
        Db      'aB',"cD"       ; 61 42 63 44
        sjmp    loop            ; 80 e1
Load    Macro   Reg,Value
        mov     reg,#VALUE
        EndM
        load    r3,7            ; 7b 07
        End
