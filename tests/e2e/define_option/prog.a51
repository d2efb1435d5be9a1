; --define: names entered before pass 1 select build variants
	IF	FAST
	MOV	A,#SPEED
	ELSE
	MOV	A,#0
	ENDIF
	IFDEF	VERBOSE
	DB	1
	ENDIF
