; mpl_builtins.a51 - each built-in of MPL, one case a line: the bytes in
; the comment are what the expanded line assembles to.
        ORG     0
; EVAL: Intel's form is hexadecimal with the suffix H
        DB      %EVAL(14+15*200 AND 0FFH)               ; c6
        DW      %EVAL(-(10+20-1))                       ; ff e3
        DB      %EVAL(7 MOD 3), %EVAL(1 SHL 4), %EVAL(80H SHR 3) ; 01 10 10
        DB      %EVAL(HIGH 1234H), %EVAL(LOW 1234H)     ; 12 34
        DB      %EVAL(2 GT 1), %EVAL(2 LT 1), %EVAL(NOT 0 AND 1) ; 01 00 01
        DB      %EVAL(101B+17O+11Q+9D+'A')              ; 67
; SET, and a variable used as a call
%SET(COUNT, 5)
%SET(COUNT, %COUNT + 1)
        DB      %COUNT                                  ; 06
; LEN and SUBSTR (1-based start, count cut at the end)
        DB      %LEN(ABCDEF), %LEN()                    ; 06 00
        DB      '%SUBSTR(LET,1,2)','%SUBSTR(LET,3,1)' OR 80H ; 4c 45 d4
        DB      '%SUBSTR(HELLO,4,10)'                   ; 4c 4f
; the string comparisons give 1 or 0, by character code
        DB      %EQS(AB,AB), %NES(AB,AB), %LTS(Ax51,ax51) ; 01 00 01
        DB      %LES(A,A), %GTS(10,16), %GES(ax51,ax51 ) ; 01 00 00
; IF with and without ELSE, over lines too; the unchosen text is dropped
        DB      %IF(1) THEN (11H) ELSE (22H) FI         ; 11
        DB      %IF(0) THEN (11H) ELSE (22H) FI         ; 22
        DB      0%IF(%EQS(X,Y)) THEN (1) FI             ; 00
%IF(%LEN(AB) EQ 2) THEN (
        MOV     A,#1
) ELSE (
        MOV     A,#2
) FI
; REPEAT and WHILE build tables
%REPEAT(3)(        DB      0AAH
)
%SET(I, 1)
%WHILE(%I LE 4)(        DB      %EVAL(%I * %I)
%SET(I, %I + 1))
; EXIT leaves the loop
%SET(I, 0)
%WHILE(1)(%IF(%I EQ 2) THEN (%EXIT) FI        DB      %EVAL(0F0H + %I)
%SET(I, %I + 1))
; MATCH splits at the first delimiter
%MATCH(HEAD,TAIL)(1,2,3)
        DB      %HEAD                                   ; 01
        DB      %TAIL                                   ; 02 03
; comment, escape and bracket
        DB      1%'a comment that gives nothing'        ; 01
        DB      %'joins this line to the next
        2
        DB      '10%1% OF'                              ; 31 30 25 20 4f 46
        DB      %LEN(%(A,B))                            ; 03
; METACHAR: another character starts the calls
%METACHAR(&)
        DB      &EVAL(1+1), '%'                         ; 02 25
&METACHAR(%)
        DB      %EVAL(3)                                ; 03
; a percent sign that starts no call is text (the MOD operator here)
        DB      10 % 3                                  ; 01
; OUT writes to the console (once: in the second pass), IN reads nothing
%OUT(MPL says hello)
        DB      %IN 4                                   ; 04
        END
