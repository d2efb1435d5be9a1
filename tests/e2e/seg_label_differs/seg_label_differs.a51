; seg_label_differs.a51 - a label on a CSEG, DSEG, SEG or ASEG line whose
; pass-2 value differs from pass 1. These directives are listed after they
; run, so the message stands before the row, which is marked and echoed.
; On ORG, listed first, it follows the row.
;
; GAP is defined at the end: in pass 1 it reads 0FFFFH, so each DS GAP
; moves its segment's counter differently in the two passes.
        DS      GAP
        NOP
        DSEG
        DS      GAP
        SEG     TABLES
        DS      GAP
        SEG     5
        DS      GAP
        SEG     TABLES
TO_CODE: CSEG
        NOP
TO_DATA: DSEG
TO_TABLES: SEG  TABLES
TO_FIVE: ASEG   5
        CSEG
AT_ORG: ORG     $+1
GAP     EQU     2
