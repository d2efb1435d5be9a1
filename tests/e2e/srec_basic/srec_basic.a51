; S-records: three bytes, then 27 consecutive bytes split 26 + 1
        DB      02h,00h,03h
        ORG     100h
        DB      1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27
