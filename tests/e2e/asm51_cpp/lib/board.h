/* board.h - a register file written for C and assembler alike */
#ifndef BOARD_H
#define BOARD_H
#define LED_PORT	P1
#define LED_BIT		P1.0
#define LED_ON()	CLR LED_BIT
#endif
