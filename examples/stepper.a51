; stepper.a51 - half-step drive for a unipolar stepper motor.
;
; The four coils hang on P1.0-P1.3 through driver transistors (1 = coil on).
; The motor starts slowly and speeds up step by step to its top speed. A push
; button on INT0 (P3.2) reverses the direction; the motor then starts slowly
; again. The number of reversals is counted in a 16-bit RAM variable. The
; routines come from the macro library macros.inc.

                INCLUDE macros.inc

COILS           EQU     P1              ; P1.0-P1.3; P1.4-P1.7 are left alone
SLOWEST         EQU     40              ; delay per step at the start
FASTEST         EQU     4               ; delay per step at top speed

PHASE           DATA    30h             ; position in the step table, 0-7
SPEED           DATA    31h             ; delay per step, in DELAY units
REVERSALS       DATA    32h             ; 16-bit count, low byte first
FORWARD         BIT     20h.0           ; direction of rotation

                ORG     0
                LJMP    START
                ORG     0003h           ; external interrupt 0 vector
                LJMP    REVERSE

                ORG     0030h
START:          MOV     SP,#5Fh
                FILL    20h,40h,0       ; clear RAM 20h-5Fh
                SETB    FORWARD
                MOV     SPEED,#SLOWEST
                SETB    IT0             ; INT0 reacts to the falling edge
                SETB    EX0
                SETB    EA

STEP:           MOV     A,PHASE
                JB      FORWARD,AHEAD
                DEC     A
                SJMP    WRAP
AHEAD:          INC     A
WRAP:           ANL     A,#07h
                MOV     PHASE,A
                LOOKUP  HALF_STEPS
                ANL     COILS,#0F0h     ; coils off, upper bits kept
                ORL     COILS,A         ; and the new pattern on
                DELAY   SPEED
                MOV     A,SPEED
                CJNE    A,#FASTEST,FASTER
                SJMP    STEP            ; at top speed
FASTER:         DEC     SPEED
                SJMP    STEP

; INT0: reverse, start slowly again and count the reversal.
REVERSE:        SAVE
                CPL     FORWARD
                MOV     SPEED,#SLOWEST
                MOV     A,REVERSALS
                ADD     A,#1
                MOV     REVERSALS,A
                CLR     A
                ADDC    A,REVERSALS+1
                MOV     REVERSALS+1,A
                RESTORE
                RETI

; Coil patterns of the eight half steps.
HALF_STEPS:     DB      01h, 03h, 02h, 06h, 04h, 0Ch, 08h, 09h

                END
