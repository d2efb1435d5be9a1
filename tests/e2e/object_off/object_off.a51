; OBJECT OFF in the middle: bytes from there on never reach the object file
        NOP
        OBJECT  OFF
        DB      1,2,3
        OBJECT  ON
        DB      4
