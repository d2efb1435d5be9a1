; a paged listing without form feeds: pages are filled with blank lines
        TITLE   Paging without form feeds, and a title longer than its field
        PAGELENGTH 8
        PAGEWIDTH 80
        NOP
        NOP
        NOP
        EJECT
        NOP
        DB      1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16
        NOP
        NOP
        PAGELENGTH 0
        NOP
        NOP
        NOP
        NOP
        NOP
        NOP
        NOP
