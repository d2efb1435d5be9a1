; a UTF-8 byte-order mark starts the source and the include
	INCLUDE	defs.inc
	MOV	A,#VALUE	; 74 05
