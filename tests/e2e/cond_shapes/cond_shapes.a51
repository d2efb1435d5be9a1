; every shape of the flat conditional table; each DB names its branch
        IF 1
        DB      0A1h
        ELSE
        DB      0B1h
        ENDIF

        IF 0
        DB      0A2h
        ELSE
        DB      0B2h
        ENDIF

        IF 0
        DB      0A3h
        ELSEIF 1
        DB      0B3h
        ELSE
        DB      0C3h
        ENDIF

        IF 1
        DB      0A4h
        ELSEIF 1
        DB      0B4h
        ENDIF

        IF 1
        DB      0A5h
        ELSEIF 0
        DB      0B5h
        ELSE
        DB      0C5h
        ENDIF

        IF 1
        IF 0
        DB      0A6h
        ENDIF
        DB      0B6h
        ENDIF

        IF 0
        IF 1
        DB      0A7h
        ENDIF
        DB      0B7h
        ENDIF

        if 0
        db      0A8h            ; lower-case directives work alike
        else
        db      0B8h
        endif
        IF                      ; a missing condition counts as false
        DB      0A9h
        ENDIF
