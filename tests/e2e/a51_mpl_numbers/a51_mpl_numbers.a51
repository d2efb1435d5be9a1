; With --a51 MPL writes its values in decimal, as Keil's does: a label
; built from EVAL is L7 (L07H with --asm51), and -29 is written -29.
%SET(N,0-29)
        DB      %EVAL(3+4),%N   ; 07 e3
L%EVAL(3+4):    NOP             ; 00
        DW      L7              ; 00 02
        END
