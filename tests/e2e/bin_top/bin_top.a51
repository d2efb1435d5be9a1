; a byte at FFFFH gives a 64 KB image
        ORG     0FFFFH
        DB      1
