; A block sized by a name defined further on has another size in pass 2
; than in pass 1, so every label after it moves: the label of each kind of
; data statement is an error of its own.
        DS      FWD
L1:     DB      1
L2:     DW      2
L3:     DS      1
FWD     EQU     2
        END
