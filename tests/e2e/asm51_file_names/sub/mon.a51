; No extension given: mon.a51 is read, in its folder.
        RETI
        END
