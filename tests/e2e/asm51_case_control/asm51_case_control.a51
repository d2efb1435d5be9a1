; $CASE at the head of the source: names of the source as written (Loop and
; LOOP are two, and so are macro parameters), the built-in ones in any
; case; too late, an error.
$TITLE(Case) CASE
Loop:   MOV     A,#1            ; 74 01
LOOP:   MOV     A,#2            ; 74 02
        mov     a,acc           ; e5 e0
        SJMP    Loop            ; 80 f8
        SJMP    LOOP            ; 80 f8
        SJMP    loop
Put     MACRO   Val
        MOV     A,#Val
        MOV     A,#val
        ENDM
        Put     3               ; 74 03
$NOCASE
        END
