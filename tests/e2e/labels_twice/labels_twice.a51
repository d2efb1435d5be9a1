; a label defined twice at different addresses, and twice at one address
AGAIN:  NOP
AGAIN:  NOP
SAME:
SAME:   NOP
        SJMP    AGAIN
