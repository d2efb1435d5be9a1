; macro_store_full.a51 - the 1000-byte macro store runs out.
;
; Each body line takes its length plus one byte. The definition that does
; not fit reports "out of macro mem" once and keeps the lines stored before;
; every later definition reports it again and stores nothing.

        ORG     0
FILL1   MACRO   v
        MOV     A,#@v           ; line 1 of a macro that takes room
        MOV     A,#@v           ; line 2 of a macro that takes room
        MOV     A,#@v           ; line 3 of a macro that takes room
        MOV     A,#@v           ; line 4 of a macro that takes room
        ENDM
FILL2   MACRO   v
        MOV     A,#@v           ; line 1 of a macro that takes room
        MOV     A,#@v           ; line 2 of a macro that takes room
        MOV     A,#@v           ; line 3 of a macro that takes room
        MOV     A,#@v           ; line 4 of a macro that takes room
        ENDM
FILL3   MACRO   v
        MOV     A,#@v           ; line 1 of a macro that takes room
        MOV     A,#@v           ; line 2 of a macro that takes room
        MOV     A,#@v           ; line 3 of a macro that takes room
        MOV     A,#@v           ; line 4 of a macro that takes room
        ENDM
FILL4   MACRO   v
        MOV     A,#@v           ; line 1 of a macro that takes room
        MOV     A,#@v           ; line 2 of a macro that takes room
        MOV     A,#@v           ; line 3 of a macro that takes room
        MOV     A,#@v           ; line 4 of a macro that takes room
        ENDM
FILL5   MACRO   v
        MOV     A,#@v           ; line 1 of a macro that takes room
        MOV     A,#@v           ; line 2 of a macro that takes room
        MOV     A,#@v           ; line 3 of a macro that takes room
        MOV     A,#@v           ; line 4 of a macro that takes room
        ENDM
LATE    MACRO
        NOP
        ENDM
        FILL1   1
        FILL5   5
        LATE
        END
