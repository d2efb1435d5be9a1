; $NOOBJECT: no object file is written, an old one stays, and the make
; rule names only the listing.
$NOOBJECT
        MOV     A,#1            ; 74 01
        END
