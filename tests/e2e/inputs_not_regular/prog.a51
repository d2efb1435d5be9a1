; Includes that are no regular files are open failures, found without reading
	INCLUDE	/dev/zero
	INCLUDE	pipe.inc
	INCLUDE	folder.inc
	INCLUDE	memory.inc
	NOP			; 00
