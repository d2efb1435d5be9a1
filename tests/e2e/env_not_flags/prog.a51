; KORAL naming the program is ignored, not read as flags
	MOV	A,#1		; 74 01
