; --asm51 reads Keil's register statements: sfr and sfr16 name a data
; address, sbit a bit (BYTE^n, byte.bit or a bit address), in any case,
; the trailing ';' a comment. The register file defines predefined names
; anew (P0, PSW, CY ...) without $NOMOD51: their own values are no fault.
$INCLUDE (keil_regs.inc)
sfr16 DPTR2 = 0x82;
sbit P0_0 = P0^0;
sbit P0_1 = 0x80 ^ 1;
SBIT EA = 0xAF;
sbit FLAG = 20H^7
sbit LED = P1.2
sbit ?BIT = (81H+7)^0
        SETB    P0_1            ; d2 81
        CLR     EA              ; c2 af
        MOV     P1,#0           ; 75 90 00
        SETB    FLAG            ; d2 07
        CPL     LED             ; b2 92
        MOV     C,P0_0          ; a2 80
        MOV     A,DPTR2         ; e5 82
        JB      ?BIT,$          ; 20 88 fd
        MOV     A,#P0^3         ; 74 83
        CLR     CY              ; c2 d7
        JNB     OV,$            ; 30 d2 fd
; The same value again is no fault either.
sfr P0 = 80H
; Errors.
sbit B8 = P1^8
sbit BAD = 30H^1
sbit BIG = 100H
sbit NOEQ P1^1
sfr X = 100H
sfr P1 = 91H
sfr 5X = 1
sbit LATE = LATER^1
        SETB    LATE
LATER   DATA    0A0H
sbit Y = P0^1 junk
        END
