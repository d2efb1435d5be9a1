; INCLUDE: nested files, numbering, Intel names, failures
	NOP
	INCLUDE	defs.inc
	MOV	A,#LIMIT
	INCLUDE	(:F1:DEFS.INC)
	INCLUDE	(defs.inc)
	INCLUDE	missing.inc
	$INCLUDE	inner.inc
	DB	INNERVAL
