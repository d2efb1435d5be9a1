; Instructions of fixed operand text in column 1 are instructions; a name
; there is a label only with a colon or before a defining directive.
MOVC A,@A+DPTR          ; 93
MOVC A,@A+PC            ; 83
MOVX A,@DPTR            ; e0
MOVX A,@R0              ; e2
movx @r1,a              ; f3
MOVX @DPTR , A          ; f0
MovX A, @ R1            ; e3
TABLE EQU 40H
LOOP NOP                ; 00
MOVX: MOVX @R0,A        ; f2
        SJMP MOVX       ; 80 fd
MOVX A,@DPTR            ; e0
        MOV DPTR,#TABLE ; 90 00 40
        SJMP LOOP       ; 80 f6
; Not a form of fixed operand text: MOVC is a label, A no operation.
MOVC A,@R0
        END
