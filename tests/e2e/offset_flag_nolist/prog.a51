; prog.a51 - the load offset's own errors reach the console whatever -l says.
        NOP
