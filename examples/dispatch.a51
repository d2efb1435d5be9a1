; dispatch.a51 - runs one of eight commands chosen on port 1.
;
; A controller puts a command number 0-7 on P1.0-P1.2 and pulls P3.3 low as
; a strobe. The program reads the number, waits for the strobe to end and
; jumps to the command's routine through a table of addresses; every routine
; jumps back to the main loop. The lamps on P2 are lit by a 0 bit.
;
; The table is built with DW, which stores each address LOW BYTE FIRST:
; entry n has its low byte at offset 2n and its high byte at 2n+1. The
; routine is entered by pushing its address, low byte first, and executing
; RET, which takes the high byte from the top of the stack.

CRYSTAL         EQU     12              ; MHz: 12, or 11 for 11.0592 MHz

                IF      CRYSTAL == 12
SETTLE          EQU     25              ; DJNZ loops of 2 us, 50 us in all
                ELSE
SETTLE          EQU     23
                ENDIF

STROBE          BIT     P3.3            ; 0 while a command is offered
LAMPS           EQU     P2
COUNTER         DATA    30h             ; counted by command 4

                ORG     0
                LJMP    START

                ORG     0030h
START:          MOV     SP,#5Fh
                MOV     COUNTER,#0
                MOV     LAMPS,#0FFh     ; all lamps off

WAIT:           JB      STROBE,WAIT     ; wait for a command
                MOV     R7,#SETTLE
                DJNZ    R7,$            ; let the lines settle
                MOV     A,P1
                ANL     A,#07h
                RL      A               ; two bytes per table entry
                MOV     R6,A
RELEASE:        JNB     STROBE,RELEASE  ; wait for the strobe to end
                MOV     DPTR,#COMMANDS
                MOVC    A,@A+DPTR       ; low byte of the address
                PUSH    ACC
                MOV     A,R6
                INC     A
                MOVC    A,@A+DPTR       ; high byte
                PUSH    ACC
                RET                     ; enter the command

CMD_NONE:       JMP     WAIT            ; backwards: JMP assembles as SJMP
CMD_ON:         MOV     LAMPS,#00h
                JMP     WAIT
CMD_OFF:        MOV     LAMPS,#0FFh
                JMP     WAIT
CMD_TOGGLE:     XRL     LAMPS,#0FFh
                JMP     WAIT
CMD_COUNT:      INC     COUNTER
                JMP     WAIT
CMD_CLEAR:      MOV     COUNTER,#0
                JMP     WAIT
CMD_SHOW:       MOV     A,COUNTER       ; show the count on the lamps
                CPL     A
                MOV     LAMPS,A
                JMP     WAIT

; The address table lives in a segment of its own, placed at 0400h.
                SEG     TABLES
                ORG     0400h
COMMANDS:       DW      CMD_NONE, CMD_ON, CMD_OFF, CMD_TOGGLE
                DW      CMD_COUNT, CMD_CLEAR, CMD_SHOW, CMD_NONE

                END
