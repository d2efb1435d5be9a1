; the -d label list: labels, EQU names and an undefined label, in slot order
        ORG     100h
START:  LJMP    A_VERY_LONG_LABEL_NAME
SIZE    EQU     20h
A_VERY_LONG_LABEL_NAME:
        MOV     A,#SIZE
        LCALL   NOWHERE
        RET
