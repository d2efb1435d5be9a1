; bcd_clock.a51 - 24-hour clock on a four-digit seven-segment display.
;
; The time is kept in packed BCD (12h means twelve) in internal RAM. Timer 0
; interrupts every 2 ms (12 MHz crystal, 1 us per machine cycle); each
; interrupt lights the next digit of the multiplexed display, and 250 of them
; make half a second. The decimal point after the hours blinks once a second.
;
;   P0.0-P0.6   segments a-g, P0.7 the decimal point (common anode: 0 = lit)
;   P2.0-P2.3   digit drivers, minutes units to hours tens (0 = on)
;   P3.2, P3.3  keys, 0 = pressed: hold to advance the hours or the minutes

TICKS_PER_HALF  EQU     250             ; 2 ms ticks in half a second
RELOAD          EQU     65536-2000      ; timer 0 count for 2 ms

KEY_HOURS       BIT     P3.2
KEY_MINUTES     BIT     P3.3

; Internal RAM. The data segment has a location counter of its own; DS only
; reserves room and places no bytes in the HEX file.
                DSEG
                ORG     20h             ; bit-addressable RAM
FLAGS:          DS      1
HALF            BIT     FLAGS.0         ; second half of the current second
NEW_SECOND      BIT     FLAGS.1         ; set by the timer once a second

                ORG     30h
SECONDS:        DS      1               ; 00h-59h
MINUTES:        DS      1               ; 00h-59h, followed by
HOURS:          DS      1               ; 00h-23h
TICKS:          DS      1               ; ticks left in this half second
DIGIT:          DS      1               ; digit lit now, 0-3
STACK:          DS      16

                CSEG
                ORG     0
                LJMP    START
                ORG     000Bh           ; timer 0 overflow vector
                LJMP    TIMER0

                ORG     0030h
START:          MOV     SP,#STACK-1
                CLR     A
                MOV     FLAGS,A
                MOV     SECONDS,A
                MOV     MINUTES,A
                MOV     HOURS,#12h      ; start at 12:00
                MOV     DIGIT,A
                MOV     TICKS,#TICKS_PER_HALF
                MOV     TMOD,#01h       ; timer 0: 16-bit timer
                MOV     TH0,#HIGH RELOAD
                MOV     TL0,#LOW RELOAD
                SETB    ET0
                SETB    EA
                SETB    TR0

MAIN:           JNB     NEW_SECOND,MAIN ; wait for the next second
                CLR     NEW_SECOND
                JB      KEY_HOURS,CHECK_MINUTES
                CALL    NEXT_HOUR
CHECK_MINUTES:  JB      KEY_MINUTES,RUN
                MOV     SECONDS,#0
                CALL    NEXT_MINUTE
                SJMP    MAIN
RUN:            CALL    NEXT_SECOND
                SJMP    MAIN

; Advances the time by one second, carrying into the minutes and hours.
; ADD and DA A keep the counts in packed BCD.
NEXT_SECOND:    MOV     A,SECONDS
                ADD     A,#1
                DA      A
                MOV     SECONDS,A
                CJNE    A,#60h,DONE
                MOV     SECONDS,#0
NEXT_MINUTE:    MOV     A,MINUTES
                ADD     A,#1
                DA      A
                MOV     MINUTES,A
                CJNE    A,#60h,DONE
                MOV     MINUTES,#0
NEXT_HOUR:      MOV     A,HOURS
                ADD     A,#1
                DA      A
                MOV     HOURS,A
                CJNE    A,#24h,DONE
                MOV     HOURS,#0
DONE:           RET

; Timer 0: reload, show the next digit, count the half seconds. Uses
; register bank 1, so the main program's R0-R7 are left alone.
TIMER0:         PUSH    PSW
                PUSH    ACC
                PUSH    DPL
                PUSH    DPH
                SETB    RS0             ; register bank 1
                CLR     TR0
                MOV     TH0,#HIGH RELOAD
                MOV     TL0,#LOW RELOAD
                SETB    TR0

                ORL     P2,#0Fh         ; all digits off while switching
                INC     DIGIT
                ANL     DIGIT,#03h
                MOV     A,DIGIT
                MOV     C,ACC.0         ; odd digits show the tens
                MOV     F0,C
                RR      A               ; bit 1 chooses minutes or hours
                ANL     A,#01h
                ADD     A,#MINUTES
                MOV     R0,A
                MOV     A,@R0           ; the BCD pair for this digit
                JNB     F0,UNITS
                SWAP    A
UNITS:          ANL     A,#0Fh
                MOV     DPTR,#SEGMENTS
                MOVC    A,@A+DPTR
                MOV     R1,DIGIT
                CJNE    R1,#2,SHOW      ; the point sits after the hours
                JB      HALF,SHOW
                CLR     ACC.7           ; point lit in the first half second
SHOW:           MOV     P0,A
                MOV     A,DIGIT
                MOV     DPTR,#DRIVERS
                MOVC    A,@A+DPTR
                ANL     P2,A            ; switch this digit on

                DJNZ    TICKS,LEAVE
                MOV     TICKS,#TICKS_PER_HALF
                CPL     HALF
                JB      HALF,LEAVE      ; a second ends with its second half
                SETB    NEW_SECOND
LEAVE:          POP     DPH
                POP     DPL
                POP     ACC
                POP     PSW             ; back to the main register bank
                RETI

; Segment patterns of the digits 0-9 (bit 0 = a ... bit 6 = g, 0 = lit).
SEGMENTS:       DB      0C0h, 0F9h, 0A4h, 0B0h, 99h, 92h, 82h, 0F8h, 80h, 90h
; P2 masks that switch on one digit driver each.
DRIVERS:        DB      0FEh, 0FDh, 0FBh, 0F7h

                END
