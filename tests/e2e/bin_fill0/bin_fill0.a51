; FILLBYTE 0 before the first byte makes the gaps zero
        FILLBYTE 0
        ORG     4
        DB      5
