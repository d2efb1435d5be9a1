; -l and -o together, as one flag group: the listing keeps only its version
; line and reports (no rows), and the object file is written empty.
        MOV     A,#1
        END
