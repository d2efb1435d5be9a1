; code at F000H moved to the start of the file by -0F000H
        ORG     0F000H
START:  MOV     A,#1
        SJMP    START
