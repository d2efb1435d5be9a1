$NOMOD51
$INCLUDE(reg51.inc)
$TITLE('MON51 - a small serial monitor')
;
; mon51.a51 - a serial monitor for an 8051 board, written in the Intel
; ASM51 dialect: assemble it with  koral mon51 --asm51
;
; 9600 baud from an 11.0592 MHz crystal (timer 1 in mode 2). Commands,
; one letter each, in either case:
;
;       D aaaa          dump 16 bytes of code memory from address aaaa
;       X aaaa          dump 16 bytes of external data memory
;       W aaaa bb       write byte bb to external data memory at aaaa
;       G aaaa          jump to aaaa
;       H               help
;
; The commands are found through a table of words (DW, high byte first).

cr              equ     0dh
lf              equ     0ah
bs              equ     08h
prompt_char     equ     '>'
baud_reload     equ     0fdh            // 9600 baud at 11.0592 MHz
dump_length     equ     16

; ---- internal RAM ----------------------------------------------------------
                dseg    at 30h
addr_hi:        ds      1               ; the address of the last command
addr_lo:        ds      1
count:          ds      1
last_cmd:       ds      1
linebuf:        ds      16              ; the characters of a command line
line_end:

                bseg    at 0
echo_on:        dbit    1               ; echo received characters
had_error:      dbit    1               ; a hex digit was wrong

                iseg    at 60h
stack:          ds      32

; ---- vectors ---------------------------------------------------------------
                cseg    at 0
                ljmp    start

                cseg    at 0bh          ; timer 0: not used
                reti

                cseg    at 23h          ; serial: polled, not used
                reti

; ---- start -----------------------------------------------------------------
                cseg    at 40h
start:          mov     sp,#stack-1
                mov     psw,#0
                using   0
                acall   serial_init
                setb    echo_on
                mov     dptr,#banner
                acall   puts

main_loop:      mov     a,#prompt_char
                acall   putc
                acall   read_line
                mov     r0,#linebuf
                mov     a,@r0
                jz      main_loop       ; an empty line
                acall   upper
                mov     last_cmd,a
                acall   dispatch
                sjmp    main_loop

/* serial_init: timer 1 as the baud rate generator, the UART in mode 1
   with the receiver on. */
serial_init:    mov     tmod,#20h
                mov     th1,#baud_reload
                mov     tl1,#baud_reload
                mov     scon,#50h
                anl     pcon,#7fh       ; SMOD off
                setb    tr1
                clr     ti
                clr     ri
                ret

; ---- characters ------------------------------------------------------------
putc:           jnb     ti,$
                clr     ti
                mov     sbuf,a
                ret

getc:           jnb     ri,$
                clr     ri
                mov     a,sbuf
                anl     a,#7fh
                ret

crlf:           mov     a,#cr
                acall   putc
                mov     a,#lf
                sjmp    putc

space:          mov     a,#' '
                sjmp    putc

; puts: the zero-terminated string in code memory at DPTR.
puts:           clr     a
                movc    a, @a + dptr
                jz      puts_done
                acall   putc
                inc     dptr
                sjmp    puts
puts_done:      ret

; upper: a lower-case letter in A made upper case.
upper:          cjne    a,#'a',$+3
                jc      upper_done
                cjne    a,#'z'+1,$+3
                jnc     upper_done
                anl     a,#0dfh
upper_done:     ret

; ---- hexadecimal -----------------------------------------------------------
; put_hex: A as two hex digits.
put_hex:        push    acc
                swap    a
                acall   put_nibble
                pop     acc
put_nibble:     anl     a,#0fh
                push    dph
                push    dpl
                mov     dptr,#hex_digits
                movc    a,@a+dptr
                pop     dpl
                pop     dph
                sjmp    putc

; hex_value: the hex digit in A as its value; C set when it is none.
hex_value:      acall   upper
                clr     c
                subb    a,#'0'
                jc      hex_bad
                cjne    a,#10,$+3
                jc      hex_good        ; 0-9
                subb    a,#'A'-'0'-10
                cjne    a,#10,$+3
                jc      hex_bad         ; between '9' and 'A'
                cjne    a,#16,$+3
                jnc     hex_bad
hex_good:       clr     c
                ret
hex_bad:        setb    c
                ret

; get_byte: two hex digits from the line at @pntr into A; C on error.
pntr            equ     r0
get_byte:       acall   skip_blanks
                mov     a,@pntr
                acall   hex_value
                jc      get_byte_done
                swap    a
                mov     b,a
                inc     pntr
                mov     a , @pntr
                acall   hex_value
                jc      get_byte_done
                orl     a,b
                inc     pntr
get_byte_done:  ret

; get_address: four hex digits into addr_hi/addr_lo and DPTR; C on error.
get_address:    acall   get_byte
                jc      get_address_done
                mov     addr_hi,a
                acall   get_byte
                jc      get_address_done
                mov     addr_lo,a
                mov     dph,addr_hi
                mov     dpl,addr_lo
get_address_done:
                ret

skip_blanks:    cjne    @pntr,#' ',skip_done
                inc     pntr
                sjmp    skip_blanks
skip_done:      ret

; ---- the command line ------------------------------------------------------
; read_line: characters up to CR into linebuf, zero-terminated; BS
; takes one back.
read_line:      mov     r0,#linebuf
read_next:      acall   getc
                cjne    a,#cr,read_not_cr
                mov     @r0,#0
                ljmp    crlf
read_not_cr:    cjne    a,#bs,read_store
                cjne    r0,#linebuf,read_back
                sjmp    read_next       ; nothing to take back
read_back:      dec     r0
                jnb     echo_on,read_next
                acall   putc
                sjmp    read_next
read_store:     cjne    r0,#line_end-1,read_room
                sjmp    read_next       ; the line is full
read_room:      mov     @r0,a
                inc     r0
                jnb     echo_on,read_next
                acall   putc
                sjmp    read_next

; ---- dispatch --------------------------------------------------------------
; The letter in A is looked up in command_letters; its entry in
; command_table is jumped to with the line pointer after the letter.
dispatch:       mov     r7,#0
                mov     dptr,#command_letters
dispatch_find:  mov     a,r7
                movc    a,@a+dptr
                jz      unknown_command
                cjne    a,last_cmd,dispatch_next
                inc     r0              ; past the letter
                mov     a,r7
                rl      a               ; two bytes an entry
                mov     r6,a
                mov     dptr,#command_table
                inc     a
                movc    a,@a+dptr       ; low byte second
                push    acc
                mov     a,r6
                movc    a,@a+dptr       ; high byte first
                push    acc
                ret                     ; to the command
dispatch_next:  inc     r7
                sjmp    dispatch_find

unknown_command:
error:          mov     dptr,#error_text
                ljmp    puts

; ---- the commands ----------------------------------------------------------
cmd_dump:       acall   get_address
                jc      error
                mov     count,#dump_length
  dump_loop:    clr     a
                movc    a,@a+dptr
                acall   put_hex
                acall   space
                inc     dptr
                djnz    count,dump_loop
                ljmp    crlf

cmd_xdump:      acall   get_address
                jc      error
                mov     count,#dump_length
  xdump_loop:   movx    a,@dptr
                acall   put_hex
                acall   space
                inc     dptr
                djnz    count,xdump_loop
                ljmp    crlf

cmd_write:      acall   get_address
                jc      error
                acall   get_byte
                jc      error
                movx    @dptr,a
                ljmp    crlf

cmd_go:         acall   get_address
                jc      error
                clr     a
                mov     sp,#stack-1     ; the program starts afresh
                jmp     @a+dptr

cmd_help:       mov     dptr,#help_text
                ljmp    puts

; ---- tables and texts ------------------------------------------------------
command_letters:
                db      'DXWGH',0
command_table:  dw      cmd_dump, cmd_xdump, cmd_write, cmd_go, cmd_help

hex_digits:     db      '0123456789ABCDEF'

banner:         db      cr,lf,'MON51 monitor - it''s ready',cr,lf,0
help_text:      db      'D aaaa     dump code',cr,lf
                db      'X aaaa     dump external data',cr,lf
                db      "W aaaa bb  write external data",cr,lf
                db      'G aaaa     go',cr,lf
                db      'H          this help',cr,lf,0
error_text:     db      ' ?',cr,lf,0

                end
