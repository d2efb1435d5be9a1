; mpl_errors.a51 - each fault of MPL is a counted error of the line where
; its construct began; the text around it is still assembled.
        ORG     0
        DB      %NOSUCH                         ; 00
%*DEFINE(PAIR(A,B))(DB %A,%B)
        %PAIR(1;2)
        DB      %EVAL(1 +)                      ; 00
        DB      %EVAL(1/0)                      ; 00
        DB      %EVAL(ZZ)                       ; 00
        DB      '%SUBSTR(ABC,X,1)'
%REPEAT(TWICE)(NOP)
        DB      %EVAL(2+2)                      ; 04
%EXIT
; a call whose text passes 65,536 characters is cut there
%*DEFINE(TEN)(XXXXXXXXXX)
; (in a comment: the rest of the construct is left as text)
; %SET(LONG, %LEN(%REPEAT(100)(%REPEAT(100)(%TEN))))
; a recursion without end, and a loop without end
%*DEFINE(FOREVER)(%FOREVER)
        DB      1%FOREVER                       ; 01
%WHILE(1)()
        NOP                                     ; 00
; an IF without FI, an argument list and a body left open at the end
%IF(1) THEN (DB 5) 
        NOP
        %PAIR(1,
        NOP
%DEFINE(OPEN)(NOP
        NOP
