; macro_expansion_cap.a51 - at most 100,000 expansions in a pass.
;
; Each LVL<n> invokes LVL<n-1> ten times, so LVL5 asks for 11,111
; expansions and LVL6 for 111,111. Once the pass has made 100,000, every
; further invocation reports "too many macro expansions" and generates
; nothing; the count starts again with pass 2. DONE counts the LVL1
; expansions that were made (modulo 65536), with the listing off meanwhile.

	ORG	0
DONE	SET	0
LVL1	MACRO
DONE	SET	DONE+1
	ENDM
LVL2	MACRO
	LVL1
	LVL1
	LVL1
	LVL1
	LVL1
	LVL1
	LVL1
	LVL1
	LVL1
	LVL1
	ENDM
LVL3	MACRO
	LVL2
	LVL2
	LVL2
	LVL2
	LVL2
	LVL2
	LVL2
	LVL2
	LVL2
	LVL2
	ENDM
LVL4	MACRO
	LVL3
	LVL3
	LVL3
	LVL3
	LVL3
	LVL3
	LVL3
	LVL3
	LVL3
	LVL3
	ENDM
LVL5	MACRO
	LVL4
	LVL4
	LVL4
	LVL4
	LVL4
	LVL4
	LVL4
	LVL4
	LVL4
	LVL4
	ENDM
LVL6	MACRO
	LVL5
	LVL5
	LVL5
	LVL5
	LVL5
	LVL5
	LVL5
	LVL5
	LVL5
	LVL5
	ENDM
	NOLIST
	LVL5
	LVL6
	LIST
	LVL1
	DW	DONE
	END
