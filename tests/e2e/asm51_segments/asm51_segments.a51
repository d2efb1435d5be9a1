; --asm51 segments: CSEG and DSEG with AT, the external, indirect and bit
; segments with counters of their own, DBIT, USING, NAME and PUBLIC.
        NAME    segments
        PUBLIC  START, COUNT
        DSEG    AT 30H
COUNT:  DS      2
TEMP:   DS      1
        ISEG    AT 80H
STACK:  DS      16
        XSEG    AT 1000H
XBUF:   DS      256
        BSEG    AT 8
FLAG0:  DBIT    1
FLAGS:  DBIT    3
        CSEG    AT 0
START:  SETB    FLAG0           ; d2 08
        CLR     FLAGS           ; c2 09
        JB      FLAGS+2,START   ; 20 0b f9
        MOV     TEMP,COUNT      ; 85 30 32
        MOV     R0,#STACK       ; 78 80
        MOV     DPTR,#XBUF      ; 90 10 00
        USING   2
        PUSH    AR0             ; c0 10
        POP     AR7             ; d0 17
        USING   0
        PUSH    AR3             ; c0 03
        DSEG
MORE:   DS      1
        CSEG    AT 100H
        MOV     A,MORE          ; e5 33
; Errors: DBIT outside BSEG, a bank beyond 3, and what needs a linker.
        DBIT    1
        USING   4
        EXTRN   CODE(PUTCHAR)
CODESEG SEGMENT CODE
        RSEG    CODESEG
        END
