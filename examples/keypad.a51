$NOMOD51
$TITLE(KEYPAD - a 4x4 keypad read into a ring buffer and shown on P2)
;
; keypad.a51 - the style of the ASM51 family's course and driver code:
; Keil's register file through #include, control names chosen with $SET
; and tested with $IF, standard macros with LOCAL, REPT and IRP, nested IF
; blocks and names that begin with '?'. Assemble it with
;
;       koral examples/keypad --asm51
;
; A 4x4 keypad sits on P1: the rows on P1.0-P1.3 (driven low one at a
; time), the columns on P1.4-P1.7 (read, low when a key is down). Timer 0
; ticks every millisecond (12 MHz); every ?SCAN_MS ticks the keypad is
; scanned, and a key held for ?DEBOUNCE scans goes into a ring buffer. The
; main loop takes keys from the buffer and shows each on P2, as a segment
; pattern or, with $RESET(SEGMENTS), as its code.

$SET(SEGMENTS)                  ; show a key as a 7-segment pattern
$SET(KEY_LOG = 0)               ; also send each key out of the serial port

#include "sfr51.inc"

#define TICK_RELOAD     (65536 - 1000)  /* 1 ms at 12 MHz */
#define ROW_MASK        0x0F

?SCAN_MS        EQU     8               ; ticks between two scans
?DEBOUNCE       EQU     3               ; scans a key must stay down
?BUF_SIZE       EQU     8               ; a power of two
CLOCK_MHZ       EQU     12
NO_KEY          EQU     0FFh

; ---- internal RAM ----------------------------------------------------------
                DSEG    AT 30h
?tick:          DS      1               ; counts down to the next scan
?last_key:      DS      1               ; the key of the last scan, or NO_KEY
?same_count:    DS      1               ; scans the last key stayed down
?head:          DS      1               ; ring buffer: where the next key goes
?tail:          DS      1               ; and where the oldest one is
key_buffer:     DS      ?BUF_SIZE
stack:          DS      16

                BSEG    AT 0
key_reported:   DBIT    1               ; the key down now is in the buffer

; ---- macros ----------------------------------------------------------------

; Saves and restores the registers an interrupt handler uses.
SAVE_REGS       MACRO
                IRP     reg, <ACC, B, PSW, DPL, DPH>
                PUSH    reg
                ENDM
                ENDM

RESTORE_REGS    MACRO
                IRP     reg, <DPH, DPL, PSW, B, ACC>
                POP     reg
                ENDM
                ENDM

; A wait of count machine cycles, for the settling of the keypad's lines.
SETTLE          MACRO   count
                REPT    count
                NOP
                ENDM
                ENDM

; Moves a ring-buffer index (a direct address) one place on.
NEXT_INDEX      MACRO   index
                INC     index
                ANL     index,#?BUF_SIZE-1
                ENDM

; A busy wait of ms milliseconds (at 12 MHz); the loops' labels are the
; call's own.
DELAY_MS        MACRO   ms
                LOCAL   outer, inner
                MOV     R6,#ms
outer:          MOV     R7,#250
inner:          NOP
                NOP
                DJNZ    R7,inner
                DJNZ    R6,outer
                ENDM

; ---- vectors ---------------------------------------------------------------
                CSEG    AT 0
                LJMP    start

                CSEG    AT 0Bh          ; timer 0
                LJMP    timer0_isr

; ---- start-up --------------------------------------------------------------
                CSEG    AT 30h
start:          MOV     SP,#stack-1
                MOV     P1,#0FFh        ; all rows high, columns as inputs
                MOV     P2,#0FFh
                MOV     ?head,#0
                MOV     ?tail,#0
                MOV     ?last_key,#NO_KEY
                MOV     ?same_count,#0
                MOV     ?tick,#?SCAN_MS
                CLR     key_reported
                MOV     TMOD,#01h       ; timer 0 in mode 1 (16 bits)
                MOV     TH0,#HIGH TICK_RELOAD
                MOV     TL0,#LOW TICK_RELOAD
                SETB    ET0
                SETB    TR0
                SETB    EA
                DELAY_MS 20             ; let the supply settle

; ---- main loop: show each key taken from the buffer -------------------------
main_loop:      ACALL   take_key
                JC      main_loop       ; carry: the buffer is empty
                ACALL   show_key
                SJMP    main_loop

; Takes the oldest key from the buffer into A; carry set when there is none.
take_key:       CLR     EA
                MOV     A,?tail
                CJNE    A,?head,take_one
                SETB    EA
                SETB    C
                RET
take_one:       ADD     A,#key_buffer
                MOV     R0,A
                MOV     A,@R0
                NEXT_INDEX ?tail
                SETB    EA
                CLR     C
                RET

; Shows the key in A (0..15) on P2.
$IF SEGMENTS
show_key:       MOV     DPTR,#segments
                MOVC    A,@A+DPTR
                CPL     A               ; the segments light when low
                MOV     P2,A
$ELSE
show_key:       MOV     P2,A
$ENDIF
$IF KEY_LOG
                MOV     SBUF,A
$ENDIF
                RET

; ---- timer 0: the tick, and every ?SCAN_MS ticks a scan ---------------------
timer0_isr:     SAVE_REGS
                MOV     TH0,#HIGH TICK_RELOAD
                MOV     TL0,#LOW TICK_RELOAD
                DJNZ    ?tick,isr_done
                MOV     ?tick,#?SCAN_MS
                ACALL   scan_keypad     ; the key down in A, or NO_KEY
                ACALL   debounce
isr_done:       RESTORE_REGS
                RETI

; Drives each row low in turn and looks for a low column. Returns the key
; (row * 4 + column) in A, or NO_KEY.
scan_keypad:    MOV     R2,#0           ; the row
                MOV     R3,#0FEh        ; its pattern: one low bit
scan_row:       MOV     A,R3
                ORL     A,#0F0h         ; the columns stay inputs
                MOV     P1,A
                SETTLE  4
                MOV     A,P1
                SWAP    A
                ANL     A,#ROW_MASK
                CJNE    A,#ROW_MASK,scan_found
                MOV     A,R3
                RL      A
                MOV     R3,A
                INC     R2
                CJNE    R2,#4,scan_row
                MOV     P1,#0FFh
                MOV     A,#NO_KEY
                RET
scan_found:     MOV     R4,#0           ; the column of the first low bit
scan_column:    RRC     A
                JNC     scan_key
                INC     R4
                SJMP    scan_column
scan_key:       MOV     P1,#0FFh
                MOV     A,R2
                RL      A
                RL      A
                ADD     A,R4
                RET

; A key counts once it stayed down ?DEBOUNCE scans; it is put into the
; buffer once, and again only after it was let go.
debounce:       CJNE    A,?last_key,key_changed
                CJNE    A,#NO_KEY,key_held
                RET
key_changed:    MOV     ?last_key,A
                MOV     ?same_count,#0
                CLR     key_reported
                RET
key_held:       JB      key_reported,debounce_done
                INC     ?same_count
                MOV     R5,A
                MOV     A,?same_count
                CJNE    A,#?DEBOUNCE,debounce_done
                SETB    key_reported
                MOV     A,?head         ; into the buffer, unless it is full
                INC     A
                ANL     A,#?BUF_SIZE-1
                CJNE    A,?tail,buffer_room
                RET                     ; full: the key is dropped
buffer_room:    MOV     A,?head
                ADD     A,#key_buffer
                MOV     R0,A
                MOV     A,R5
                MOV     @R0,A
                NEXT_INDEX ?head
debounce_done:  RET

; ---- the patterns of the keys 0..F on a common-anode display -----------------
; (segments a..g on bits 0..6).
segments:
        IF CLOCK_MHZ = 12
          IF ?BUF_SIZE = 8
                DB      3Fh, 06h, 5Bh, 4Fh, 66h, 6Dh, 7Dh, 07h
                DB      7Fh, 6Fh, 77h, 7Ch, 39h, 5Eh, 79h, 71h
          ELSE
                DB      0
          ENDIF
        ELSEIF CLOCK_MHZ = 24
                DB      1
        ELSE
                DB      2
        ENDIF
                END
