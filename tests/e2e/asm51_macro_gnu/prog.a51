; An error in a standard macro body is reported at the body line, with a
; note at each call, innermost first; a REPT is a call of its own.
$INCLUDE(lib.inc)
        LOAD    5
        TWICE
        END
