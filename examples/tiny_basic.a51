$TITLE('TINY BASIC - command decoder')
$INCLUDE(basic_mpl.inc)
;
; tiny_basic.a51 - the command decoder of a small BASIC interpreter for an
; 8051 board, in the Intel ASM51 dialect with its Macro Processing
; Language: assemble it with  koral tiny_basic --asm51
;
; A line typed at the serial port (9600 baud, 11.0592 MHz) is read into
; internal RAM; its first word is looked up in the keyword table and
; replaced by its token, and the token selects the handler through the
; dispatch table. The handlers here only answer with a message: the point
; is the tables, which MPL builds from the one list of commands in
; basic_mpl.inc.

CR              EQU     0DH
LF              EQU     0AH
BS              EQU     08H
LINE_LENGTH     EQU     32

; the token numbers, from the list of commands
%TOKENS

; ---- internal RAM ----------------------------------------------------------
                DSEG    AT 30H
LINE_BUF:       DS      LINE_LENGTH     ; the characters of the line
LINE_USED:      DS      1               ; how many
TOKEN:          DS      1               ; the token found, or 0
NUMBER_HI:      DS      1               ; a decimal number read or printed
NUMBER_LO:      DS      1
STACK:          DS      24

; ---- vectors ---------------------------------------------------------------
                CSEG    AT 0
                LJMP    START

; ---- start -----------------------------------------------------------------
                CSEG    AT 30H
START:          MOV     SP,#STACK-1
                ACALL   SERIAL_INIT
                MOV     DPTR,#MSG_BANNER
                ACALL   PUTS
MAIN_LOOP:      MOV     A,#'>'
                ACALL   PUTC
                ACALL   GET_LINE
                ACALL   FIND_KEYWORD
                MOV     A,TOKEN
                JZ      UNKNOWN
                ACALL   DISPATCH
                SJMP    MAIN_LOOP
UNKNOWN:        MOV     DPTR,#MSG_WHAT
                ACALL   PUTS
                SJMP    MAIN_LOOP

; ---- serial port -----------------------------------------------------------
SERIAL_INIT:    MOV     TMOD,#20H       ; timer 1, mode 2: auto-reload
                MOV     TH1,#0FDH       ; 9600 baud
                MOV     TL1,#0FDH
                MOV     SCON,#50H       ; mode 1, receiver on
                SETB    TR1
                RET

GETC:           JNB     RI,GETC
                CLR     RI
                MOV     A,SBUF
                ANL     A,#7FH
                RET

PUTC:           CLR     TI
                MOV     SBUF,A
PUTC_WAIT:      JNB     TI,PUTC_WAIT
                RET

; DPTR: a message ended by a zero byte
PUTS:           %SAVE(ACC)
PUTS_NEXT:      CLR     A
                MOVC    A,@A+DPTR
                JZ      PUTS_DONE
                ACALL   PUTC
                INC     DPTR
                SJMP    PUTS_NEXT
PUTS_DONE:      %RESTORE(ACC)
                RET

CRLF:           MOV     A,#CR
                ACALL   PUTC
                MOV     A,#LF
                AJMP    PUTC

; ---- reading a line --------------------------------------------------------
; Letters are made upper case; BS takes one back; CR ends the line.
GET_LINE:       %SAVE(PSW,B)
                MOV     R0,#LINE_BUF
                MOV     LINE_USED,#0
GET_NEXT:       ACALL   GETC
                CJNE    A,#CR,NOT_CR
                ACALL   CRLF
                MOV     @R0,#0          ; the line ends in a zero byte
                %RESTORE(PSW,B)
                RET
NOT_CR:         CJNE    A,#BS,NOT_BS
                MOV     A,LINE_USED
                JZ      GET_NEXT
                DEC     R0
                DEC     LINE_USED
                MOV     A,#BS
                ACALL   PUTC
                SJMP    GET_NEXT
NOT_BS:         MOV     B,A
                MOV     A,LINE_USED
                CJNE    A,#LINE_LENGTH-1,ROOM_LEFT
                SJMP    GET_NEXT        ; full: the character is dropped
ROOM_LEFT:      MOV     A,B
                CJNE    A,#'a',$+3
                JC      STORE
                CJNE    A,#'z'+1,$+3
                JNC     STORE
                ANL     A,#0DFH         ; a lower-case letter
STORE:          MOV     @R0,A
                INC     R0
                INC     LINE_USED
                ACALL   PUTC
                SJMP    GET_NEXT

; ---- the keyword table -----------------------------------------------------
; R0 walks the line, DPTR the table. An entry matches when its characters
; up to the one with bit 7 set are the line's; TOKEN is then its number.
FIND_KEYWORD:   %SAVE(DPL,DPH)
                MOV     TOKEN,#0
                MOV     R2,#TOKEN_FIRST
                MOV     DPTR,#KEYWORDS
NEXT_ENTRY:     MOV     R0,#LINE_BUF
COMPARE:        CLR     A
                MOVC    A,@A+DPTR
                JZ      NOT_FOUND       ; the zero byte after the last entry
                INC     DPTR
                MOV     R3,A
                ANL     A,#7FH
                XRL     A,@R0
                JNZ     SKIP_ENTRY
                INC     R0
                MOV     A,R3
                JNB     ACC.7,COMPARE
                MOV     TOKEN,R2        ; the last character matched
                SJMP    FOUND
SKIP_ENTRY:     MOV     A,R3            ; on to the character with bit 7 set
                JB      ACC.7,SKIPPED
                CLR     A
                MOVC    A,@A+DPTR
                INC     DPTR
                MOV     R3,A
                SJMP    SKIP_ENTRY
SKIPPED:        INC     R2
                SJMP    NEXT_ENTRY
NOT_FOUND:
FOUND:          %RESTORE(DPL,DPH)
                RET

KEYWORDS:
%*DEFINE(COMMAND(NAME,HANDLER))(%KEYWORD(%NAME))
%COMMANDS
                DB      0

; ---- the dispatch table ----------------------------------------------------
; A: a token. The table holds each handler's address, high byte first, in
; the order of the tokens; the handler is entered through RET.
DISPATCH:       CLR     C
                SUBB    A,#TOKEN_FIRST
                RL      A               ; two bytes an entry
                MOV     R2,A
                MOV     DPTR,#HANDLERS
                INC     A
                MOVC    A,@A+DPTR       ; the low byte
                PUSH    ACC
                MOV     A,R2
                MOVC    A,@A+DPTR       ; the high byte
                PUSH    ACC
                RET

HANDLERS:
%*DEFINE(COMMAND(NAME,HANDLER))(                DW      %HANDLER
)
%COMMANDS

; ---- the handlers ----------------------------------------------------------
DO_LIST:        MOV     DPTR,#MSG_LIST
                AJMP    PUTS
DO_RUN:         MOV     DPTR,#MSG_RUN
                AJMP    PUTS
DO_NEW:         MOV     DPTR,#MSG_NEW
                AJMP    PUTS
DO_GOTO:        MOV     DPTR,#MSG_GOTO
                AJMP    PUTS
DO_IF:          MOV     DPTR,#MSG_IF
                AJMP    PUTS
DO_END:         MOV     DPTR,#MSG_END
                AJMP    PUTS
DO_PEEK:        MOV     DPTR,#MSG_PEEK
                AJMP    PUTS
DO_POKE:        MOV     DPTR,#MSG_POKE
                AJMP    PUTS

; PRINT and '?': the line's length in decimal, through the table of
; powers of ten below.
DO_PRINT:       MOV     NUMBER_HI,#0
                MOV     A,LINE_USED
                MOV     NUMBER_LO,A
                ACALL   PRINT_NUMBER
                AJMP    CRLF

; NUMBER_HI/LO in decimal, without leading zeros: each power of ten is
; taken away as often as it goes.
PRINT_NUMBER:   %SAVE(ACC,B)
                MOV     DPTR,#POWERS
                MOV     R4,#0           ; a digit other than 0 was printed
NEXT_POWER:     CLR     A
                MOVC    A,@A+DPTR       ; the high byte of the power
                MOV     R5,A
                MOV     A,#1
                MOVC    A,@A+DPTR
                MOV     R6,A            ; the low byte
                ORL     A,R5
                JZ      PRINTED         ; the zero word ends the table
                MOV     R7,#'0'
SUBTRACT:       CLR     C
                MOV     A,NUMBER_LO
                SUBB    A,R6
                MOV     B,A
                MOV     A,NUMBER_HI
                SUBB    A,R5
                JC      DIGIT_DONE
                MOV     NUMBER_HI,A
                MOV     NUMBER_LO,B
                INC     R7
                SJMP    SUBTRACT
DIGIT_DONE:     MOV     A,R7
                CJNE    A,#'0',PRINT_DIGIT
                MOV     A,R4
                JNZ     PRINT_ZERO
                MOV     A,R6            ; the units are always printed
                CJNE    A,#1,SKIP_DIGIT
PRINT_ZERO:     MOV     A,R7
PRINT_DIGIT:    MOV     R4,#1
                ACALL   PUTC
SKIP_DIGIT:     INC     DPTR
                INC     DPTR
                SJMP    NEXT_POWER
PRINTED:        %RESTORE(ACC,B)
                RET

; 10000, 1000, 100, 10, 1 and the zero word: MPL counts them out.
POWERS:
%SET(P, 10000)
%WHILE(%P GT 0)(                DW      %P
%SET(P, %P / 10))
                DW      0

; ---- messages --------------------------------------------------------------
%MESSAGE(BANNER,TINY BASIC READY)
%MESSAGE(WHAT,WHAT?)
%MESSAGE(LIST,NO PROGRAM TO LIST)
%MESSAGE(RUN,NOTHING TO RUN)
%MESSAGE(NEW,PROGRAM CLEARED)
%MESSAGE(GOTO,NO SUCH LINE)
%MESSAGE(IF,IF NEEDS A PROGRAM)
%MESSAGE(END,END OF PROGRAM)
%MESSAGE(PEEK,PEEK WHAT?)
%MESSAGE(POKE,POKE WHERE?)

                END
