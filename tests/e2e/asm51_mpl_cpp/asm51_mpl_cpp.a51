; MPL and the C preprocessor in one file: MPL's calls and the
; preprocessor's names and blocks are each replaced, and a C comment after
; them is still a comment.
#define TWO 2
%SET(N,3)
        DB      TWO,%N          ; 02 03
#if TWO == 2
        DB      %EVAL(%N+1)     ; 04
#endif
        MOV     A,#TWO  // 74 02
        END
