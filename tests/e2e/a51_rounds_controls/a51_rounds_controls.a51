; The sizing rounds of pass 1 start each round from the state before it:
; control names, C definitions and nested IF blocks read the same in every
; round, so the jump ahead comes out short and the branches are the same.
$SET(FAST)
#define TWO 2
        JMP     AHEAD           ; 80 02
$IF FAST
        DB      TWO             ; 02
$ELSE
        DB      9
$ENDIF
        IF 1
          IF 0
        DB 7
          ELSE
        DB 8                    ; 08
          ENDIF
        ENDIF
AHEAD:  NOP                     ; 00
        END
