; An output that cannot be created leaves the files of the earlier run as they were
	NOP			; 00
