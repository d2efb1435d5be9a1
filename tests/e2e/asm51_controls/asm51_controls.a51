$NOMOD51
$INCLUDE (regs.inc)
$ TITLE(Unquoted title) PAGEWIDTH(100) PAGELENGTH(40)
$nopaging nolist
        NOP                     ; not listed
$LIST SYMBOLS
$MOD52
        MOV     T2CON,#4        ; 75 c8 04
        SETB    TR2             ; d2 ca
        MOV     RCAP2H,#0FFH    ; 75 cb ff
        SETB    ET2             ; d2 ad
        MOV     A,P1            ; e5 90
        MOV     SP,#60H         ; 75 81 60
        SETB    CY              ; d2 d7
$GEN
TWICE   MACRO
        NOP
        NOP
        ENDM
        TWICE                   ; 00
$NOGEN
        TWICE                   ; 00
$DEBUG NODEBUG XREF NOXREF PRINT NOPRINT DATE(22-DEC-26) ERRORPRINT
$NOMACRO MACRO(50) COND NOCOND SAVE RESTORE OBJECT NOOBJECT OBJECT(ctl.obj)
$EJECT GENONLY
$INCLUDE(empty.inc)
$FROBNICATE
$TITLE('Monitor ''51''')
        END
