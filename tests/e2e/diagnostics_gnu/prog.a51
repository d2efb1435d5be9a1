; --diagnostics=gnu: each message once on standard error, nothing on the console
	MOV	A,#MISSING
	INCLUDE	defs.inc
	  SJMP	 NOWHERE
	IF	1
	NOP			; 00
