; DB, DW and DS: strings, escapes, byte truncation, word order, storage
	ORG	20h
TEXT:	DB	"AB",0
EMPTY:	DB	""
	DB	"a\"b", "\n\t\s\0"
	DB	1,2,3,300,-1,'Z'
	DB	"unterminated
	DW	1234h, TEXT, 1,2
	DS	10
AFTER:	DS	4,0FFh
	DS	9,55h
	DB	1,2,3,4,5,6,7,8,9,10,11,12,13
	DB	1 2
	DB	,
	DW
LAST:	DB	LAST, AFTER, EMPTY
