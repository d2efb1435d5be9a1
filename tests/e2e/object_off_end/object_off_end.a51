; object output off at the end: the HEX file gets no records at all
        NOP
        OBJECT  OFF
