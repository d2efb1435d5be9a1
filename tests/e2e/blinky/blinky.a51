; blinky.a51 - toggle an LED on P1.0 from the timer 0 interrupt.
;
; Timer 0 runs in mode 1 (16-bit) from a 12 MHz crystal and overflows every
; 50 ms; after ten overflows (half a second) the LED changes state.

LED         BIT     P1.0            ; the LED, active low
TICKS       EQU     10              ; overflows per half second
RELOAD      EQU     65536-50000     ; 50 ms at 1 us per machine cycle
COUNT       DATA    30h             ; overflow counter in internal RAM

            ORG     0
            LJMP    START

            ORG     000Bh           ; timer 0 overflow vector
            LJMP    TIMER0

            ORG     0030h
START:      MOV     SP,#5Fh         ; stack above the register banks
            MOV     TMOD,#01h       ; timer 0: 16-bit timer
            MOV     TH0,#HIGH RELOAD
            MOV     TL0,#LOW RELOAD
            MOV     COUNT,#TICKS
            SETB    ET0             ; enable the timer 0 interrupt
            SETB    EA
            SETB    TR0             ; and start the timer
IDLE:       ORL     PCON,#01h       ; sleep until the next interrupt
            SJMP    IDLE

; Reloads the timer and counts the overflows down.
TIMER0:     PUSH    PSW
            PUSH    ACC
            CLR     TR0
            MOV     TH0,#HIGH RELOAD
            MOV     TL0,#LOW RELOAD
            SETB    TR0
            DJNZ    COUNT,DONE
            MOV     COUNT,#TICKS
            CPL     LED             ; half a second has passed
DONE:       POP     ACC
            POP     PSW
            RETI

            END
