; A byte defined further down may be the base of a bit: pass 1 does not
; know it yet and says nothing; pass 2 checks it.
        SETB    FLAGS.1         ; d2 01
        JB      FLAGS.7,$       ; 20 07 fd
        CLR     LATER.0         ; c2 f0
        SETB    WRONG.2
FLAGS   EQU     20H
LATER   EQU     0F0H
WRONG   EQU     30H
        END
