; Bracketed arguments may hold brackets of their own; Keil's object and
; listing controls are accepted and change nothing; an unknown one is named.
$TITLE('Unclosed (bracket'
$TITLE(not (closed)
$TITLE(MCS-51(TM) MONITOR (V2)) PAGELENGTH(30) PAGEWIDTH(100)
$REGISTERBANK(0, 1) NOREGISTERBANK RB(2) NOTABS NOLINES NOLN NOAMAKE NOAM
$SYMLIST NOSYMLIST REGUSE DEBUG NODEBUG NOPRINT PRINT(listing(1).lst) M51
$DATE(Dec ')' 25) NOOBJECT OBJECT
        MOV     A,P1            ; e5 90
$NOCASEX
        RET                     ; 22
        END
