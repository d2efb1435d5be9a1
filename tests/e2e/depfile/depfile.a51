; --depfile: the outputs depend on the source and on every included file
	INCLUDE	inc/first.inc
	INCLUDE	second.inc
	INCLUDE	inc/first.inc
	NOP			; 00
