; --asm51: besides ';', "//" to the end of the line and "/* ... */", which
; may span lines. Quoted text is no comment.
        MOV     A,#1            // 74 01
        MOV     A,/* two */#2   ; 74 02
/* a comment
        MOV     A,#3            ; never assembled
   ending here */ MOV A,#4      ; 74 04
        DB      '//',"/*"       ; 2f 2f 2f 2a
        MOV     A,#8/2          ; 74 04
        NOP                     ; a ';' comment may hold /* without opening one
        NOP                     ; 00
/* not closed at the end of the file
        NOP
