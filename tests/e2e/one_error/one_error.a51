; one bad operand in the middle: the rest still assembles
START:  MOV     A,#12h
        MOV     R8,A
        ADD     A,R1
        SJMP    START
