; --asm51: quoted text. In DB each character is one byte, all 8 bits kept,
; and a doubled quote is one quote; in an expression one or two characters
; are the value. Double quotes work the same.
        DB      'Hello',0DH,0AH ; 48 65 6c 6c 6f 0d 0a
        DB      'It''s'         ; 49 74 27 73
        DB      "Say ""hi"""    ; 53 61 79 20 22 68 69 22
        DB      ''''            ; 27
        DB      ''              ; nothing
        DB      'a;b', 0        ; 61 3b 62 00
        DB      'LIS','T'+80H   ; 4c 49 53 d4
        DB      'a\b'           ; 61 5c 62
        MOV     A,#'A'          ; 74 41
        DB      '°é'         ; bytes B0 E9: all 8 bits
        MOV     A,#' '          ; 74 20
        MOV     A,#"z"          ; 74 7a
        MOV     DPTR,#'AB'      ; 90 41 42
        MOV     A,#'A'+1        ; 74 42
        CJNE    A,#'''',$       ; b4 27 fd
; Errors: too long for a value, no closing quote, nothing between the quotes.
        MOV     A,#'ABC'
        MOV     A,#''
        DB      'open
        END
