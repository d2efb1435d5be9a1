; prog.a51 - definitions made in an included file are known after it;
; messages name the file and line where the construct began.
$INCLUDE(defs.inc)
        ORG     %BASE
        %PAIR(1,2)                      ; 01
$GEN
        %PAIR(3,4)
$NOGEN
%OUT(told once, in the second pass)
$NOMACRO
        DB      25H ; %PAIR(5,6) is text while MPL is off
$MACRO
        DB      %EVAL(2*3)              ; 06
        DB      %UNKNOWN
        END
