; mpl_calls.a51 - the ways MPL macros are defined and called.
        ORG     0
; no parameters; a body over several lines, the header on a line of its own
%*DEFINE(TWO_NOPS)
(       NOP
        NOP)
        %TWO_NOPS                               ; 00
; parameters; blanks and tabs before the '('
%*DEFINE(LOAD(REG,VALUE))(MOV   %REG,#%VALUE)
        %LOAD(A,12H)                            ; 74 12
        %LOAD  (R0,34H)                         ; 78 34
        %LOAD	(B,56H)                         ; 75 f0 56
; the last parameter runs to the closing ')', commas and quotes included
%*DEFINE(TEXT(LABEL,CHARS))(%LABEL: DB %CHARS)
        %TEXT(MSG,'Hi, there',0)                ; 48 69 2c 20 74 68 65 72 65 00
; an argument with brackets and a bracketed comma
        %LOAD(A,%(LOW(1234H)))                  ; 74 34
%*DEFINE(FIRST(X,Y))(DB %X)
        %FIRST(%(1,2),3)                        ; 01 02
; delimiters of the user's choice, '@' literalised by a bracket
%*DEFINE(MOVE[DST%(@)SRC])(MOV %DST,%SRC)
        %MOVE[P0@P1]                            ; 85 90 80
%*DEFINE(SUM DST TO X)(DB %DST+%X)
        %SUM 3 TO 4                             ; 07
; normal mode expands the body when it is defined, literal mode at each call
%SET(TOM, 1)
%*DEFINE(AB)(%EVAL(%TOM))
%DEFINE(CD)(%EVAL(%TOM))
%SET(TOM, 2)
        DB      %AB, %CD                        ; 02 01
; a literal call gives the body unexpanded: here the call of TOM as text
        DB      '%*AB'                          ; 25 45 56 41 4c 28 25 54 4f 4d 29
; calls inside the arguments and inside the bodies
%*DEFINE(TWICE(N))(%EVAL(%N * 2))
        DB      %TWICE(%TWICE(3))               ; 0c
; a macro that calls itself, bounded by its own test
%*DEFINE(COUNTDOWN(N))(%IF(%N GT 0) THEN (DB %N
%COUNTDOWN(%EVAL(%N - 1))) FI)
        %COUNTDOWN(3)
; LOCAL gives each call its own labels
%*DEFINE(WAIT) LOCAL SPIN (%SPIN: DJNZ R7,%SPIN)
        %WAIT                                   ; df fe
        %WAIT                                   ; df fe
; a redefinition replaces the body
%*DEFINE(VALUE)(1)
%*DEFINE(VALUE)(2)
        DB      %VALUE                          ; 02
; names match in any case
        DB      %value, %Value                  ; 02 02
        END
