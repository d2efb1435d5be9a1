; Read as named; prog.lst and prog.hex beside it.
        NOP                     ; 00
        END
