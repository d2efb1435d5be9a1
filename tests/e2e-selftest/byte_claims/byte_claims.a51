; byte claims for the runner to check: the right ones must pass, every
; wrong one must be reported (../check.sh lists the reports it expects)
        ORG     0
        MOV     A,#1            ; 74 01
        MOV     A,#2            ; 74 03
        MOV     DPTR,#1234h     ; 90 12
        NOP                     ; 00 00
        DB      1,2,3,4,5,6,7   ; 01 02 03 04 05 06 07
        DB      1,2,3,4,5,6,7   ; 01 02 03 04 05 06
        MOV     C,/20h.3        ; a2 03
	DB	';'		; 3c
        NOP                     ; 01 with words after it is no claim
; 12 34
        NOLIST
        NOP                     ; 00
        LIST
        RET                     ; 22
        NOP                     ; a comment; 01
