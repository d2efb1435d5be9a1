; one byte at 0010H: sixteen fill bytes come first
        ORG     10h
        DB      0AAh
