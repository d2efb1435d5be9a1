; asm51_set_if.a51 - $SET, $RESET and $IF: control names are a name space
; of their own (never set is 0, $SET(X) is 0FFFFH), and their blocks nest
; with IF blocks. The command line gives --define=CMDLINE --define=LEVEL=3.
$IF NEVER_SET
	DB	0EEH
$ELSE
	DB	1			; 01
$ENDIF
$SET(FLAG)
$IF (FLAG = 0FFFFH)
	DB	2			; 02
$ENDIF
$SET(COUNT = 5, other, Third = COUNT + 1)
$IF COUNT = 5 AND OTHER AND THIRD = 6
	DB	3			; 03
$ENDIF
$RESET(FLAG, count)
$IF FLAG OR COUNT
	DB	0EEH
$ELSEIF 0
	DB	0EEH
$ELSEIF NOT FLAG
	DB	4			; 04
$ELSE
	DB	0EEH
$ENDIF
; A symbol and a control name of the same spelling do not meet.
SYMBOL	EQU	1
$IF SYMBOL
	DB	0EEH
$ENDIF
$SET(ONLY_CONTROL)
	IFDEF	ONLY_CONTROL
	DB	0EEH
	ELSE
	DB	5			; 05
	ENDIF
; Nested with IF blocks: neither closes the other's.
$IF 1
	IF 0
$IF 1
	DB	0EEH
$ENDIF
	ELSE
$IF 0
	DB	0EEH
$ELSE
	DB	6			; 06
$ENDIF
	ENDIF
$ENDIF
; $SET in a skipped branch sets nothing.
$IF 0
$SET(FLAG)
$ENDIF
$IF FLAG
	DB	0EEH
$ENDIF
; From the command line: a control name and a constant both.
$IF CMDLINE = 0FFFFH AND LEVEL = 3
	DB	CMDLINE, LEVEL		; 01 03
$ENDIF
	END
