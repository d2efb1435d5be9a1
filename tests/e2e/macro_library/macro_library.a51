; macro_library.a51 - a small macro library and a program that uses it.
;
; Parameters are referenced as @name. The 8051's own indirect operands are
; written with a doubled @ inside a body (@@R0, @@DPTR, @@A+DPTR); a single
; @ would name a parameter.

; Load a register pair with a 16-bit constant.
LOAD16  MACRO   hi,lo,value
        MOV     @hi,#HIGH @value
        MOV     @lo,#LOW @value
        ENDM

; Clear n bytes of internal RAM from start; tag makes the loop label unique.
CLRRAM  MACRO   start,n,tag
        MOV     R0,#@start
        MOV     R2,#@n
        CLR     A
CL@tag: MOV     @@R0,A
        INC     R0
        DJNZ    R2,CL@tag
        ENDM

; Read the byte at table+A from code memory into dest.
LOOKUP  MACRO   table,dest
        MOV     DPTR,#@table
        MOVC    A,@@A+DPTR
        MOV     @dest,A
        ENDM

; Write A to external RAM.
XSTORE  MACRO   addr
        MOV     DPTR,#@addr
        MOVX    @@DPTR,A
        ENDM

; Fill one byte of external RAM: a macro that invokes another.
XFILL   MACRO   addr,value
        MOV     A,#@value
        XSTORE  @addr
        ENDM

; Arguments may hold blanks after their first word and any punctuation.
ADDTO   MACRO   reg,expr
        MOV     A,@reg
        ADD     A,#@expr
        MOV     @reg,A
        ENDM

; A left-out argument is empty text: MARK 7 gives DB 7, MARK 7,0 gives DB 70.
MARK    MACRO   tens,units
        DB      @tens@units
        ENDM

; A string with a literal @ in it.
BANNER  MACRO
        DB      "koral@@8051",0
        ENDM

        ORG     0
        LJMP    MAIN

        ORG     30h
MAIN:   LOAD16  DPH,DPL,1234h
        CLRRAM  30h,16,1
        CLRRAM  50h,8,2         ; a second loop with its own label
        MOV     A,#2
        LOOKUP  TABLE,R5
        XFILL   8000h,0FFh      ; comment after the arguments
        ADDTO   R6 , 3 + 4
        ADDTO   R7,1
        SJMP    $

TABLE:  DB      1,2,4,8
        MARK    7
        MARK    7,0
TEXT:   BANNER
        END
