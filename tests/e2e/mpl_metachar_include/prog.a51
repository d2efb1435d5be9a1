; prog.a51 - a file that holds no call before its include: the include
; changes the metacharacter, and the rest of this file is read with it.
        ORG     0
$INCLUDE(chars.inc)
        &TWICE(7)                       ; 07 07
        DB      '%'                     ; 25
        END
