; macro_text_cap.a51 - one expansion's text is at most 65,536 characters.
;
; WIDE passes its argument on eight times over; LONG puts that 60 times
; into a comment line, which makes more than 65,536 characters, so the
; text is cut there ("macro expansion too long") and the DB after the
; comment never assembles. SHORT stays under the limit.

LONG	MACRO	q
; @q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q@q
	DB	1
	ENDM
WIDE	MACRO	p
	LONG	@p@p@p@p@p@p@p@p
	ENDM
SHORT	MACRO	p
; @p@p
	DB	2
	ENDM
	WIDE	XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
	SHORT	XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
