; listing to the console: an error line is shown once
        MOV     A,#1
        FOO     BAR
        DB      1,2,3,4,5,6,7
