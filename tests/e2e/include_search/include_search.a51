; INCLUDE names that do not open as written are looked for beside the
; including file, then in each --include-dir folder; run from elsewhere.
	INCLUDE	sub/part.inc
	MOV	A,#PART		; 74 11
	INCLUDE	shared.inc
	MOV	A,#SHARED	; 74 22
	INCLUDE	nowhere.inc
	NOP			; 00
