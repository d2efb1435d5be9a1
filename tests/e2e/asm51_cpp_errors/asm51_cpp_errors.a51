; asm51_cpp_errors.a51 - the preprocessor's messages are counted errors at
; the file and line where they stand.
#error build stopped here
#include "nowhere.h"
#include nowhere.h
#define
#define F(a, a)	a
#frobnicate
#else
#endif
#include "bad.inc"
	DB	1			; 01
#if 0
#error not in a false branch
#endif
#ifdef
#if 1
	END
