; macro_errors.a51 - macro messages and the limits of expansion.

        ORG     0

; A parameter named my_reg cannot be referenced: @my names "my".
BADREF  MACRO   my_reg
        MOV     A,@my_reg
        ENDM
        BADREF  R1

; A single @ before R0 names a parameter R0; the indirect operand needs @@.
INDIR   MACRO   value
        MOV     A,@R0
        MOV     A,#@value
        ENDM
        INDIR   1

; An @ before a blank looks up the empty name.
LONE    MACRO
        DB      1,@ 2
        ENDM
        LONE

; ENDM as a body statement ends the expansion at that line.
EARLY   MACRO
        NOP
STOP:   ENDM
        INC     A
        ENDM
        EARLY

; A macro that invokes itself stops at the nesting limit.
DEEP    MACRO
        INC     R7
        DEEP
        ENDM
        DEEP

; The first ENDM closes the outer definition, so the inner MACRO line is
; body text; expanded, it may not start a definition.
OUTER   MACRO
INNER   MACRO
        NOP
        ENDM
        ENDM
        OUTER

; A second definition of a name stores its body again but keeps the first;
; its ENDM closes nothing that a MACRO line opened.
TWICE   MACRO
        NOP
        ENDM
TWICE   MACRO
        RET
        ENDM
        TWICE

; More than 49 parameters or arguments: the 50th of each is dropped.
MANY    MACRO   a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t,u,v,w,x,y,z,A,B,C,D,E,F,G,H,I,J,K,L,M,N,O,P,Q,R,S,T,U,V,W,X
        DB      @a,@W,@X
        ENDM
        MANY    1,2,3,4,5,6,7,8,9,0,1,2,3,4,5,6,7,8,9,0,1,2,3,4,5,6,7,8,9,0,1,2,3,4,5,6,7,8,9,0,1,2,3,4,5,6,7,8,9,0

; A stray ENDM.
        ENDM

; MACRO without a name: the body is assembled and its ENDM is stray too.
        MACRO
        NOP
        ENDM

; A bit name cannot become a macro.
FLAG    BIT     20h.0
FLAG    MACRO
        ENDM
        END
