; asm51_cpp.a51 - the C preprocessor runs on each line before the
; assembler reads it: definitions, function-like definitions, #include
; (the INCLUDE search), #if blocks that nest with IF and $IF blocks.
/* A directive inside a C comment is none:
#define HIDDEN
*/
#ifdef HIDDEN
	DB	0EEH
#endif
#include <board.h>
#include "board.h"
#include "local.inc"
#define COUNT	5
/* and still none while names are defined:
#undef COUNT
*/
#define LONG_SUM(a, b, c)	\
	((a) + (b) + (c))
#define ADD(a, b)	((a) + (b))
	MOV	A,#COUNT		; 74 05
	MOV	A,#ADD(COUNT, 1)	; 74 06
	MOV	LED_PORT,A		; f5 90
	LED_ON()			; c2 90
	DB	'COUNT', COUNT		; 43 4f 55 4e 54 05
	MOV	A,#COUNT_2		; 74 07
	MOV	A,#LONG_SUM(1, 2, COUNT)	; 74 08
COUNT_2	EQU	7
; Names in comments are not replaced: COUNT
/* nor in C comments: COUNT */
; #if blocks and IF blocks do not meet.
#if COUNT > 3
	IF 0
#if 1
	DB	0EEH
#endif
	ELSE
	DB	1			; 01
	ENDIF
#elif defined(BOARD_H)
	DB	0EEH
#else
	IF 1
	DB	0EEH
#endif
	IF 1
#ifdef NOT_DEFINED
	ENDIF
#endif
$IF 1
#ifndef NOT_DEFINED
	DB	2			; 02
#endif
$ENDIF
	ENDIF
#undef COUNT
#ifndef COUNT
	DB	3			; 03
#endif
	END
