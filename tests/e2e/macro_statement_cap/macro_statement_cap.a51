; macro_statement_cap.a51 - the expansions of a pass produce at most
; 1,000,000 statements.
;
; An S1 expansion is 50 statements (49 body lines and the empty one that
; ends it), so S5 asks for 511,111 and two of them for more than the limit:
; the statement that would pass it reports "too many macro expansion
; lines", every expansion in progress ends there, and a later invocation
; in the same pass is refused. Pass 2 counts afresh. N counts the SET
; statements that ran (modulo 65536), with the listing off meanwhile.

N	SET	0
S1	MACRO
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
N	SET	N+1
	ENDM
S2	MACRO
	S1
	S1
	S1
	S1
	S1
	S1
	S1
	S1
	S1
	S1
	ENDM
S3	MACRO
	S2
	S2
	S2
	S2
	S2
	S2
	S2
	S2
	S2
	S2
	ENDM
S4	MACRO
	S3
	S3
	S3
	S3
	S3
	S3
	S3
	S3
	S3
	S3
	ENDM
S5	MACRO
	S4
	S4
	S4
	S4
	S4
	S4
	S4
	S4
	S4
	S4
	ENDM
	NOLIST
	S5
	S5
	LIST
	S1
	DW	N
