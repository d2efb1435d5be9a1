; a file that includes itself stops at the nesting limit
        NOP
        INCLUDE include_self.a51
