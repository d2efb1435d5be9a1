; uart_echo.a51 - serial echo that also shows each byte in hexadecimal.
;
; The UART runs in mode 1 (8 data bits, 1 stop bit) at 9600 baud from an
; 11.0592 MHz crystal: timer 1 in mode 2 (8-bit auto-reload) with the reload
; value 0FDh and SMOD left at 0. After reset the program sends a greeting;
; then every byte received is sent back, followed by " = ", its value as two
; hexadecimal digits taken from a lookup table, and CR LF.

BAUD_9600   EQU     0FDh            ; 256 - 11059200 / (384 * 9600)
STACK_TOP   EQU     5Fh             ; the stack grows up from 60h

            ORG     0
            LJMP    START

            ORG     0030h
START:      MOV     SP,#STACK_TOP
            MOV     TMOD,#20h       ; timer 1: mode 2, auto-reload
            MOV     TH1,#BAUD_9600
            MOV     TL1,#BAUD_9600
            MOV     SCON,#50h       ; UART mode 1, receiver enabled
            SETB    TR1             ; start the baud rate clock
            SETB    TI              ; the transmitter is free
            MOV     DPTR,#GREETING
            CALL    PUTS

ECHO:       CALL    GETC            ; wait for a byte
            MOV     R2,A            ; keep it
            CALL    PUTC            ; and send it back
            MOV     DPTR,#EQUALS
            CALL    PUTS
            MOV     A,R2
            SWAP    A               ; high nibble first
            CALL    PUTHEX
            MOV     A,R2
            CALL    PUTHEX
            MOV     DPTR,#NEWLINE
            CALL    PUTS
            SJMP    ECHO

; Sends the low nibble of A as one hexadecimal digit (changes A and DPTR).
PUTHEX:     ANL     A,#0Fh
            MOV     DPTR,#HEX_DIGITS
            MOVC    A,@A+DPTR       ; A = HEX_DIGITS[A]
                                    ; and on into PUTC
; Sends the byte in A.
PUTC:       JNB     TI,$            ; wait until the last byte has gone
            CLR     TI
            MOV     SBUF,A
            RET

; Waits for a byte and returns it in A.
GETC:       JNB     RI,$
            CLR     RI
            MOV     A,SBUF
            RET

; Sends the string at DPTR up to its terminating zero byte (changes A, DPTR).
PUTS:       CLR     A
            MOVC    A,@A+DPTR
            JZ      PUTS_DONE
            CALL    PUTC            ; backwards and near: assembles as ACALL
            INC     DPTR
            SJMP    PUTS
PUTS_DONE:  RET

HEX_DIGITS: DB      "0123456789ABCDEF"
GREETING:   DB      "koral UART echo, 9600 8N1", CR, LF, 0
EQUALS:     DB      " = ", 0
NEWLINE:    DB      CR, LF, 0

            END
