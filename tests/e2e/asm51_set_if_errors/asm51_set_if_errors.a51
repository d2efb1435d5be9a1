; asm51_set_if_errors.a51 - what the conditional controls reject.
$SET FLAG
$SET()
$SET(A B)
$RESET(A = 1)
$ELSE
$ELSEIF 1
$ENDIF
$IF 1 2
$ENDIF
$IF
$ENDIF
	DB	1			; 01
	END
