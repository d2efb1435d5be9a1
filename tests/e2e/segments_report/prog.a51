; code and data in CSEG, DSEG and two named segments, with ORG blocks
        CSEG
        ORG     0
RESET:  LJMP    MAIN
        ORG     23h
SERIAL: RETI
        ORG     40h
MAIN:   MOV     SP,#STACK-1
        MOV     R0,#BUFFER
        ACALL   CLEAR
        SJMP    $
CLEAR:  MOV     @R0,#0
        RET

        DSEG
        ORG     30h
BUFFER: DS      16
COUNT:  DS      1
STACK:  DS      8

        SEG     TABLES
        ORG     800h
DIGITS: DB      "0123456789"
POWERS: DW      1,10,100,1000

        SEG     BITS
FLAGS:  DS      1
READY   BIT     20h.0
BUSY    BIT     20h.1
LIMIT   EQU     10
ZERO    EQU     0
A_VERY_LONG_NAME_INDEED:
        CSEG
TAIL:   NOP
