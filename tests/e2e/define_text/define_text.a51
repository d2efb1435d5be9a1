; define_text.a51 - DEFINE text substitution, UNDEF and DUPSYM.
;
; A defined name standing as a word triggers the replacement of every
; occurrence of its characters in the line, inside other words, quotes and
; comments too. Text put in by a replacement is not looked at again.

        DEFINE  X 5
        DEFINE  SPEED 9
        DEFINE  LIMIT 20
        DEFINE  GONE
        DEFINE  HEXB0 0B0H      ; the replacement holds the name's letters
        DEFINE  X 6             ; ignored: X exists
        DEFINE  ON 1            ; ignored: ON is predefined
; A DEFINE without a name defines nothing (a comment would be the name).
        DEFINE

        ORG     0
        MOV     A,#X            ; X becomes 5 here, in the comment too
        MOV     A,#SPEED*LIMIT
        MOV     A,#HEXB0
        DB      "X"             ; a quoted name is no trigger
        DB      "X",X           ; but is replaced when X is a word elsewhere
        DB      'X'             ; single quotes are not special
        DB      GONE 7          ; an empty replacement removes the name

; Macro bodies are stored substituted; arguments are substituted on use.
LOADX   MACRO   reg
        MOV     @reg,#X
        ENDM
        DEFINE  WORK R4
        LOADX   WORK

; DUPSYM gives a mnemonic another spelling; UNDEF removes a name. Both act in
; pass 1 and hold for the whole of pass 2.
        DUPSYM  MOV LD
        LD      A,#1
        DUPSYM  NOSUCH ALIAS
        UNDEF   NOSUCH
        UNDEF   X               ; the line reads UNDEF 5 once substituted
        END
