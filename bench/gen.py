#!/usr/bin/env python3
"""Generate a large, realistic koral source file for the speed benchmark.

Usage: gen.py LINES OUTPUT [--seed N]

LINES may carry a k or m suffix (10k, 100k, 1m).  The output is fully
determined by LINES and the seed.

The program body is bounded by the 8051 address space (about 58 KB of code
and data) and by the size of the assembler's fixed symbol table (about 1350
user names), so large line counts reuse the same body and fill the rest with
comment and blank lines spread all through the file.  Every instruction size
is tracked while generating, so relative branches always land on a label
within +-100 bytes and absolute calls stay inside their 2 KB block.
"""

import argparse
import bisect
import random
import sys

DEFAULT_SEED = 8051
CODE_LIMIT = 58000       # bytes of code and data in the body
SYMBOL_LIMIT = 1350      # user-defined names (labels, EQU, BIT, macros)
BODY_SHARE = 0.8         # share of the line count used for the program body
BRANCH_REACH = 100       # relative branch targets lie within this distance
MAX_LINE = 150           # generated lines stay well below the 199 limit

# Names the assembler knows before reading any source; user names must
# differ from them (in either case, since keywords exist in both).
BUILTIN_NAMES = set("""
ACALL ADD ADDC AJMP ANL CJNE CLR CPL DA DEC DIV DJNZ INC JB JBC JC JMP JNB
JNC JNZ JZ LCALL LJMP MOV MOVC MOVX MUL NOP ORL POP PUSH RET RETI RL RLC RR
RRC SETB SJMP SUBB SWAP XCH XCHD XRL CALL
ORG CSEG DSEG SEG ASEG EQU DATA SET BIT DB DW DS END DEBUG XREF GEN NOGEN
TITLE PAGELENGTH PAGEWIDTH PAGE EJECT EJE LIST NOLIST INCLUDE PRINT OBJECT
SYMBOLS FILLBYTE BASE DEFINE UNDEF DUPSYM MACRO ENDM IF IFDEF IFNDEF ELSE
ELSEIF ENDIF OR XOR AND EQ NE LT LE GT GE SHR SHL MOD NOT HIGH LOW
NUL SOH STX ETX EOT ENQ ACK BEL BS HT LF VT FF CR SO SI DLE DC1 DC2 DC3 DC4
NAK SYN ETB CAN EM SUB ESC FS GS RS US SP DEL TRUE FALSE ON OFF KORAL
P0 DPL DPH PCON TCON TMOD TL0 TL1 TH0 TH1 P1 SCON SBUF P2 IE P3 IP PSW ACC B
CY AC F0 RS1 RS0 OV P TF1 TR1 TF0 TR0 IE1 IT1 IE0 IT0 SM0 SM1 SM2 REN TB8
RB8 TI RI EA ES ET1 EX1 ET0 EX0 RD WR T1 T0 INT1 INT0 TXD RXD PS PT1 PX1
PT0 PX0 A C AB DPTR R0 R1 R2 R3 R4 R5 R6 R7
""".split())

# Special function registers usable as direct operands.
SFR_DIRECT = ["P0", "P1", "P2", "P3", "SBUF", "TH0", "TL0", "TH1", "TL1",
              "TMOD", "TCON", "SCON", "IE", "IP", "PSW", "DPL", "DPH", "SP",
              "B", "ACC", "PCON"]
SFR_PUSHABLE = ["ACC", "B", "PSW", "DPL", "DPH"]
# Predefined bit names, and bit-addressable registers for the reg.n form.
BIT_NAMES = ["CY", "TR0", "TR1", "EA", "ES", "ET0", "ET1", "EX0", "TI", "RI",
             "TF0", "TF1", "IT0", "IE0", "OV", "F0", "RS0", "REN", "T0",
             "INT0", "PX0", "PT0"]
BIT_REGS = ["ACC", "B", "P1", "P3", "PSW"]

VERBS = ["INIT", "READ", "SEND", "GET", "PUT", "STORE", "CLEAR", "CHECK",
         "CALC", "SCAN", "LOAD", "SAVE", "WAIT", "POLL", "UPDATE", "PARSE",
         "FORMAT", "CONV", "SHIFT", "COPY", "FILL", "TEST", "HANDLE", "START",
         "STOP", "RESET", "SHOW", "MEASURE", "ENCODE", "DECODE", "SORT",
         "FIND", "MERGE", "TRIM", "SCALE", "LIMIT", "TOGGLE", "BLINK"]
NOUNS = ["UART", "BYTE", "WORD", "KEY", "LED", "TIMER", "ADC", "BUF", "CRC",
         "SUM", "PORT", "DIGIT", "TEMP", "MOTOR", "LCD", "CHAR", "LINE",
         "CMD", "STATE", "FLAGS", "CLOCK", "PWM", "SENSOR", "TABLE", "HEX",
         "BCD", "COUNT", "QUEUE", "FRAME", "PACKET", "RELAY", "VALVE",
         "SPEED", "LEVEL", "ALARM", "MENU", "EVENT", "PULSE", "NIBBLE"]
LOCAL_TAGS = ["LP", "NX", "DN", "SK", "EX", "AGN", "CHK", "OK", "ERR", "TOP"]
WORDS = ("the a of and to in is for on with byte bit value counter register "
         "timer port serial interrupt buffer pointer table loop flag carry "
         "accumulator result temporary next previous low high nibble digit "
         "checksum routine handler setup clear reset wait until ready send "
         "receive read write store load compare shift rotate mask test set "
         "keep save restore stack frame entry exit done retry error status "
         "sensor input output channel mode level state update scale limit "
         "display key pressed released debounce tick second minute count "
         "offset index length start end skip default case select").split()
STRINGS = ["Ready", "Error", "Sensor fault", "Press any key", "Temp: ",
           "Speed", "OK", "Overflow", "Init done", "Low battery", "Menu",
           "Alarm!", "Set point", "Level high", "Level low", "Calibrate",
           "Version 1.2", "Checksum bad", "Timeout", "Hello, world",
           "Motor on", "Motor off", "Valve open", "Valve closed", "Idle"]

# Taken truth value of each condition, from the header constants below.
CONDITIONS = [("USEFAST", True), ("MODEL == 2", True), ("MODEL == 1", False),
              ("DBGLVL > 0", False), ("DBGLVL", False), ("BUFLEN >= 16", True),
              ("USEFAST && (MODEL != 3)", True)]

# Macros: name, parameters, body lines (indented later).  Inside a body the
# 8051 indirect operand is written @@R0, since @name refers to a parameter.
MACROS = [
    ("LDI", "dst,val", ["MOV @dst,@val"]),
    ("ADDM", "var,amt", ["MOV A,@var", "ADD A,@amt", "MOV @var,A"]),
    ("CLRBUF", "ptr,len", ["MOV R0,#@ptr", "MOV R7,#@len", "CLR A",
                           "MOV @@R0,A", "INC R0", "DJNZ R7,$-2"]),
    ("DELAY", "cnt", ["MOV R6,#@cnt", "DJNZ R6,$"]),
    ("PUTC", "ch", ["MOV A,#@ch", "LCALL SEROUT"]),
    ("SWAPR", "ra,rb", ["MOV A,@ra", "XCH A,@rb", "MOV @ra,A"]),
    ("PUSHW", "lo,hi", ["PUSH @lo", "PUSH @hi"]),
    ("POPW", "lo,hi", ["POP @hi", "POP @lo"]),
]

VARIABLES = ["CNT0", "CNT1", "CNT2", "CNT3", "TMP0", "TMP1", "TMP2", "TMP3",
             "IDX", "RXCNT", "TXCNT", "SUMLO", "SUMHI", "STATE", "TICKS",
             "KEYVAL", "ADCVAL", "PTRLO", "PTRHI", "MODEV", "LASTKEY",
             "SECS", "MINS", "HOURS", "ERRCNT", "RETRIES", "SPEEDV",
             "LEVELV", "DIGIT0", "DIGIT1", "DIGIT2", "DIGIT3"]
FLAGS = ["FLAG%d" % i for i in range(16)] + [
    "RXRDY", "TXBUSY", "KEYDN", "ERRF", "TICKF", "NEWDATA", "OVRF", "LOCKF"]
CONSTANTS = [("BAUDRL", "0FDh"), ("TMODV", "21h"), ("BUFLEN", "16"),
             ("MODEL", "2"), ("USEFAST", "1"), ("DBGLVL", "0"),
             ("STKTOP", "0BFh"), ("BUF0", "60h"), ("BUF1", "70h"),
             ("HALFBUF", "BUFLEN/2"), ("LASTIDX", "BUFLEN-1"),
             ("MASK3", "1 SHL 3"), ("MASK5", "1 << 5"), ("LOWNIB", "0Fh"),
             ("HIGHNIB", "0F0h"), ("TICKRL", "256-200")]


def parse_count(text):
    text = text.strip().lower()
    scale = 1
    if text.endswith("k"):
        scale, text = 1000, text[:-1]
    elif text.endswith("m"):
        scale, text = 1000000, text[:-1]
    return int(text) * scale


class Branch:
    """A line whose branch target is chosen once all addresses are known."""

    def __init__(self, template, addr, size, kind):
        self.template = template   # line text with {T} for the target
        self.addr = addr
        self.size = size
        self.kind = kind           # 'rel', 'rel_back', 'call', 'jump', 'table', 'words'


class Generator:
    def __init__(self, rng, line_budget):
        self.rng = rng
        self.line_budget = line_budget
        self.lines = []          # str or Branch
        self.no_fill_after = set()   # line indices inside macro definitions
        self.addr = 0
        self.names = set()
        self.symbols = 0
        self.label_addrs = []    # code labels, ascending address
        self.label_names = []
        self.entries = []        # (address, name) of callable routines
        self.jump_labels = []    # any code label, for LJMP
        self.tables = []         # DB/DW table labels, for MOV DPTR,#
        self.stats = {"instructions": 0, "macro_calls": 0, "if_blocks": 0,
                      "rel_branches": 0, "rel_self": 0, "rel_fallback": 0, "long_calls": 0,
                      "abs_calls": 0, "data_lines": 0, "trailing_comments": 0}
        self.style = 0
        self.lower = False

    # ----- names and symbols -------------------------------------------
    def new_name(self, base):
        name, n = base, 2
        while name in self.names or name.upper() in BUILTIN_NAMES:
            name = "%s%d" % (base, n)
            n += 1
        self.names.add(name)
        self.symbols += 1
        return name

    def define_label(self, name):
        self.label_addrs.append(self.addr)
        self.label_names.append(name)
        self.jump_labels.append(name)

    # ----- text helpers --------------------------------------------------
    def comment_text(self, lo=3, hi=12):
        words = [self.rng.choice(WORDS) for _ in range(self.rng.randint(lo, hi))]
        text = " ".join(words)
        return text[0].upper() + text[1:]

    def hexlit(self, v, digits=2):
        s = "%0*X" % (digits, v)
        if s[0] in "ABCDEF":
            s = "0" + s
        return s + self.rng.choice("hhhH")

    def imm(self):
        r = self.rng.random()
        if r < 0.45:
            return self.hexlit(self.rng.randrange(256))
        if r < 0.75:
            return str(self.rng.randrange(100))
        if r < 0.82:
            return format(self.rng.randrange(256), "08b") + "b"
        if r < 0.92:
            return self.rng.choice(CONSTANTS[:3] + CONSTANTS[9:])[0]
        if r < 0.97:
            return "'%s'" % self.rng.choice("ABCDEFGHKLMNPRSTXYZ0123456789")
        return "%so" % format(self.rng.randrange(256), "o")

    def direct(self):
        r = self.rng.random()
        if r < 0.55:
            return self.rng.choice(VARIABLES)
        if r < 0.8:
            return self.hexlit(self.rng.randrange(0x30, 0x80))
        if r < 0.9:
            return self.rng.choice(SFR_DIRECT)
        return "%s+%d" % (self.rng.choice(VARIABLES[:8]), self.rng.randint(1, 3))

    def bit(self):
        r = self.rng.random()
        if r < 0.5:
            return self.rng.choice(FLAGS)
        if r < 0.85:
            return self.rng.choice(BIT_NAMES)
        if r < 0.95:
            return "%s.%d" % (self.rng.choice(BIT_REGS), self.rng.randrange(8))
        return "%s.%d" % (self.hexlit(self.rng.randrange(0x20, 0x30)),
                          self.rng.randrange(8))

    def reg(self):
        return "R%d" % self.rng.randrange(8)

    def ind(self):
        return "@R%d" % self.rng.randrange(2)

    def fmt(self, mnem, ops="", joined=False, label=None):
        """One instruction line in the current routine's layout style."""
        if self.lower:
            mnem = mnem.lower()
            ops = lower_builtins(ops)
        if self.style == 0:
            indent, sep = "\t", "\t"
        elif self.style == 1:
            indent, sep = "\t", " "
        else:
            indent, sep = " " * 8, " " * max(1, 8 - len(mnem))
        if joined or not ops:
            sep = " " if ops else ""
        head = indent
        if label:
            if self.style == 2:
                head = (label + ":").ljust(8) if len(label) < 7 else label + ": "
            else:
                head = label + ":\t"
        return head + mnem + sep + ops

    def add_line(self, text):
        self.lines.append(text)

    def with_comment(self, text):
        if self.rng.random() < 0.15:
            self.stats["trailing_comments"] += 1
            # Branch targets are filled in later; allow for a typical name.
            width = len(text.replace("{T}", "X" * 10).expandtabs(8))
            pad = "\t" * max(1, (40 - width + 7) // 8) if "\t" in text else \
                " " * max(1, 40 - width)
            return text + pad + "; " + self.comment_text(2, 6).lower()
        return text

    # ----- instructions --------------------------------------------------
    def emit(self, mnem, ops, size, label=None, joined=False):
        text = self.with_comment(self.fmt(mnem, ops, joined, label))
        self.add_line(text)
        self.addr += size
        self.stats["instructions"] += 1

    def emit_branch(self, mnem, ops_template, size, kind, label=None):
        text = self.fmt(mnem, ops_template, False, label)
        text = self.with_comment(text)
        self.lines.append(Branch(text, self.addr, size, kind))
        self.addr += size
        self.stats["instructions"] += 1

    def plain_instruction(self, label=None):
        """A non-branching instruction of any addressing form."""
        rng = self.rng
        r = rng.random()
        d = self.direct
        if r < 0.30:
            forms = [("A,%s" % self.reg(), 1), ("A,%s" % d(), 2),
                     ("A,%s" % self.ind(), 1), ("A,#%s" % self.imm(), 2),
                     ("%s,A" % self.reg(), 1), ("%s,%s" % (self.reg(), d()), 2),
                     ("%s,#%s" % (self.reg(), self.imm()), 2),
                     ("%s,A" % d(), 2), ("%s,%s" % (d(), self.reg()), 2),
                     ("%s,%s" % (d(), d()), 3), ("%s,%s" % (d(), self.ind()), 2),
                     ("%s,#%s" % (d(), self.imm()), 3),
                     ("%s,A" % self.ind(), 1), ("%s,%s" % (self.ind(), d()), 2),
                     ("%s,#%s" % (self.ind(), self.imm()), 2),
                     ("C,%s" % self.bit(), 2), ("%s,C" % rng.choice(FLAGS), 2)]
            ops, size = rng.choice(forms)
            self.emit("MOV", ops, size, label)
        elif r < 0.33:
            target = rng.choice([self.hexlit(rng.randrange(0x10000), 4),
                                 "TABLE", "TABLE"])
            if target == "TABLE" and self.tables:
                text = self.with_comment(self.fmt("MOV", "DPTR,#{T}", label=label))
                self.lines.append(Branch(text, self.addr, 3, "table"))
                self.addr += 3
                self.stats["instructions"] += 1
            else:
                if target == "TABLE":
                    target = "1234h"
                self.emit("MOV", "DPTR,#%s" % target, 3, label)
        elif r < 0.45:
            mnem = rng.choice(["ADD", "ADDC", "SUBB"])
            ops, size = rng.choice([("A,%s" % self.reg(), 1), ("A,%s" % d(), 2),
                                    ("A,%s" % self.ind(), 1),
                                    ("A,#%s" % self.imm(), 2)])
            self.emit(mnem, ops, size, label)
        elif r < 0.53:
            mnem = rng.choice(["ANL", "ORL", "XRL"])
            forms = [("A,%s" % self.reg(), 1), ("A,%s" % d(), 2),
                     ("A,%s" % self.ind(), 1), ("A,#%s" % self.imm(), 2),
                     ("%s,A" % d(), 2), ("%s,#%s" % (d(), self.imm()), 3)]
            if mnem != "XRL":
                forms += [("C,%s" % self.bit(), 2), ("C,/%s" % self.bit(), 2)]
            ops, size = rng.choice(forms)
            self.emit(mnem, ops, size, label)
        elif r < 0.61:
            mnem = rng.choice(["INC", "DEC"])
            forms = [("A", 1), (self.reg(), 1), (d(), 2), (self.ind(), 1)]
            if mnem == "INC":
                forms.append(("DPTR", 1))
            ops, size = rng.choice(forms)
            self.emit(mnem, ops, size, label)
        elif r < 0.65:
            mnem = rng.choice(["PUSH", "POP"])
            what = rng.choice(SFR_PUSHABLE + VARIABLES[:6])
            self.emit(mnem, what, 2, label)
        elif r < 0.69:
            forms = [("XCH", "A,%s" % self.reg(), 1), ("XCH", "A,%s" % d(), 2),
                     ("XCH", "A,%s" % self.ind(), 1),
                     ("XCHD", "A,%s" % self.ind(), 1)]
            mnem, ops, size = rng.choice(forms)
            self.emit(mnem, ops, size, label)
        elif r < 0.80:
            mnem = rng.choice(["SETB", "CLR", "CPL"])
            forms = [("C", 1), (self.bit(), 2), (self.bit(), 2)]
            if mnem != "SETB":
                forms.append(("A", 1))
            ops, size = rng.choice(forms)
            self.emit(mnem, ops, size, label)
        elif r < 0.88:
            mnem, ops = rng.choice([("RL", "A"), ("RLC", "A"), ("RR", "A"),
                                    ("RRC", "A"), ("SWAP", "A"), ("DA", "A"),
                                    ("MUL", "AB"), ("DIV", "AB"), ("NOP", "")])
            self.emit(mnem, ops, 1, label)
        else:
            mnem, ops = rng.choice([("MOVC", "A,@A+DPTR"), ("MOVC", "A,@A+DPTR"),
                                    ("MOVX", "A,@DPTR"), ("MOVX", "@DPTR,A"),
                                    ("MOVX", "A," + self.ind()),
                                    ("MOVX", self.ind() + ",A")])
            self.emit(mnem, ops, 1, label, joined=True)

    def branch_instruction(self, label=None):
        rng = self.rng
        r = rng.random()
        self.stats["rel_branches"] += 1
        if r < 0.12:
            self.emit_branch("SJMP", "{T}", 2, "rel", label)
        elif r < 0.40:
            self.emit_branch(rng.choice(["JZ", "JNZ", "JC", "JNC"]), "{T}", 2,
                             "rel", label)
        elif r < 0.55:
            mnem = rng.choice(["JB", "JNB", "JB", "JNB", "JBC"])
            b = rng.choice(FLAGS) if mnem == "JBC" else self.bit()
            self.emit_branch(mnem, b + ",{T}", 3, "rel", label)
        elif r < 0.62 and not label:
            # Busy wait on a hardware flag, branching to itself.
            self.stats["rel_self"] += 1
            self.emit(rng.choice(["JNB", "JB"]),
                      "%s,$" % rng.choice(["TI", "RI", "TF0", "TF1"]), 3)
        elif r < 0.80:
            self.emit_branch("DJNZ", self.reg() + ",{T}", 2, "rel_back", label)
        elif r < 0.84:
            self.emit_branch("DJNZ", rng.choice(VARIABLES) + ",{T}", 3,
                             "rel_back", label)
        else:
            ops = rng.choice(["A,#%s" % self.imm(), "A,%s" % self.direct(),
                              "%s,#%s" % (self.reg(), self.imm()),
                              "%s,#%s" % (self.ind(), self.imm())])
            self.emit_branch("CJNE", ops + ",{T}", 3, "rel", label)

    def call_instruction(self, label=None):
        rng = self.rng
        if rng.random() < 0.15:
            # ACALL/AJMP only to a routine already placed in the same 2 KB
            # block as the following instruction.
            block = (self.addr + 2) & 0xF800
            near = [n for a, n in self.entries[-40:] if a & 0xF800 == block]
            if near:
                self.stats["abs_calls"] += 1
                mnem = "ACALL" if rng.random() < 0.8 else "AJMP"
                self.emit(mnem, rng.choice(near), 2, label)
                return
        self.stats["long_calls"] += 1
        if rng.random() < 0.85:
            self.emit_branch("LCALL", "{T}", 3, "call", label)
        else:
            self.emit_branch("LJMP", "{T}", 3, "jump", label)

    def macro_call(self):
        """Invoke one of the header macros; returns the generated size."""
        rng = self.rng
        d = self.direct
        name = rng.choice([m[0] for m in MACROS])
        if name == "LDI":
            args, size = rng.choice([
                ("%s,#%s" % (self.reg(), self.imm()), 2),
                ("%s,#%s" % (rng.choice(VARIABLES), self.imm()), 3),
                ("A,%s" % rng.choice(VARIABLES), 2),
                ("%s,A" % rng.choice(VARIABLES), 2),
                ("A,#%s" % self.imm(), 2)])
        elif name == "ADDM":
            amt, s = rng.choice([("#%s" % self.imm(), 2), (self.reg(), 1),
                                 (rng.choice(VARIABLES), 2)])
            args, size = "%s,%s" % (rng.choice(VARIABLES), amt), 4 + s
        elif name == "CLRBUF":
            args = "%s,%s" % (rng.choice(["BUF0", "BUF1", "40h", "50h"]),
                              rng.choice(["BUFLEN", "HALFBUF", "8", "4"]))
            size = 9
        elif name == "DELAY":
            args, size = str(rng.randint(2, 250)), 4
        elif name == "PUTC":
            args = rng.choice(["'%s'" % rng.choice("ABCDEHKLMNOPRSTXYZ0123456789"),
                               "CR", "LF", self.hexlit(rng.randrange(32, 127))])
            size = 5
        elif name == "SWAPR":
            if rng.random() < 0.6:
                a, b = rng.sample(range(8), 2)
                args, size = "R%d,R%d" % (a, b), 3
            else:
                a, b = rng.sample(VARIABLES, 2)
                args, size = "%s,%s" % (a, b), 6
        else:
            args = rng.choice(["DPL,DPH", "PTRLO,PTRHI", "ACC,B", "SUMLO,SUMHI"])
            size = 4
        prefix = "\t" if self.style != 2 else " " * 8
        sep = "\t" if self.style == 0 else " "
        # No trailing comment: it would become part of the last argument.
        self.add_line(prefix + name + sep + args)
        self.addr += size
        self.stats["macro_calls"] += 1
        return size

    def if_block(self):
        cond, taken = self.rng.choice(CONDITIONS)
        with_else = self.rng.random() < 0.7
        self.stats["if_blocks"] += 1
        prefix = "\t" if self.style != 2 else " " * 8
        sep = "\t" if self.style == 0 else " "
        self.add_line(prefix + "IF" + sep + cond)
        branches = [taken, not taken] if with_else else [taken]
        for n, branch_taken in enumerate(branches):
            if n == 1:
                self.add_line(prefix + "ELSE")
            start = self.addr
            for _ in range(self.rng.randint(1, 4)):
                self.plain_instruction()
            if not branch_taken:
                # Lines of a skipped branch generate nothing.
                self.addr = start
        self.add_line(prefix + "ENDIF")

    # ----- larger structures --------------------------------------------
    def routine_header(self, name):
        if self.rng.random() < 0.3:
            self.add_line("")
        self.add_line(";" + "-" * self.rng.choice([40, 60, 70]))
        self.add_line("; %s: %s" % (name, self.comment_text(4, 10)))
        for _ in range(self.rng.randint(0, 2)):
            self.add_line(";   " + self.comment_text(3, 12))
        if self.rng.random() < 0.5:
            self.add_line(";" + "-" * self.rng.choice([40, 60, 70]))

    def routine(self, name, length):
        self.style = self.rng.choice([0, 0, 1, 2])
        self.lower = self.rng.random() < 0.1
        self.routine_header(name)
        self.entries.append((self.addr, name))
        self.define_label(name)
        label = None
        if self.rng.random() < 0.5:
            label = name
        else:
            self.add_line(name + ":")
        since_label = 0
        i = 0
        while i < length:
            if label is None and since_label >= self.rng.randint(26, 46) \
                    and self.symbols < SYMBOL_LIMIT:
                label = self.new_name("%s_%s" % (name,
                                                 self.rng.choice(LOCAL_TAGS)))
                self.define_label(label)
                since_label = 0
                if self.rng.random() < 0.4:
                    self.add_line(label + ":")
                    label = None
            r = self.rng.random()
            if label is None and r < 0.015:
                self.macro_call()
            elif label is None and r < 0.017:
                self.if_block()
            elif label is None and r < 0.035:
                self.add_line(("\t" if self.style != 2 else " " * 8) + "; " +
                              self.comment_text(2, 8).lower())
            elif r < 0.17:
                self.branch_instruction(label)
                label = None
            elif r < 0.22:
                self.call_instruction(label)
                label = None
            else:
                self.plain_instruction(label)
                label = None
            since_label += 1
            i += 1
        self.emit("RET", "", 1, label)

    def data_tables(self):
        rng = self.rng
        kind = rng.choice(["bytes", "string", "words", "string"])
        self.add_line("")
        self.add_line("; " + self.comment_text(3, 8))
        if kind == "bytes":
            name = self.new_name(rng.choice(NOUNS) + "TAB")
            self.tables.append(name)
            self.add_line(name + ":")
            for _ in range(rng.randint(1, 6)):
                items = [self.hexlit(rng.randrange(256)) if rng.random() < 0.7
                         else str(rng.randrange(256))
                         for _ in range(rng.randint(4, 16))]
                joiner = "," if rng.random() < 0.8 else ", "
                self.add_line("\tDB\t" + joiner.join(items))
                self.addr += len(items)
                self.stats["data_lines"] += 1
        elif kind == "string":
            name = self.new_name("MSG" + rng.choice(NOUNS))
            self.tables.append(name)
            text = rng.choice(STRINGS)
            tail = rng.choice([",0", ",CR,LF,0", ",0", ",13,10,0"])
            self.add_line('%s:\tDB\t"%s"%s' % (name, text, tail))
            self.addr += len(text) + tail.count(",")
            self.stats["data_lines"] += 1
        else:
            name = self.new_name(rng.choice(NOUNS) + "VEC")
            self.tables.append(name)
            count = rng.randint(2, 8)
            self.lines.append(Branch("%s:\tDW\t%s" % (
                name, ",".join(["{T}"] * count)), self.addr, 2 * count, "words"))
            self.addr += 2 * count
            self.stats["data_lines"] += 1

    def header(self):
        add = self.add_line
        add(";" + "=" * 70)
        add("; Benchmark program for the koral 8051 macro assembler.")
        add("; Generated code: controller main loop, drivers and tables.")
        add(";" + "=" * 70)
        add("")
        add("; ----- variables in internal RAM")
        for i, v in enumerate(VARIABLES):
            self.names.add(v)
            self.symbols += 1
            add("%s\tEQU\t%s" % (v, self.hexlit(0x30 + i)))
        add("")
        add("; ----- constants")
        for n, v in CONSTANTS:
            self.names.add(n)
            self.symbols += 1
            add("%s\tEQU\t%s" % (n, v))
        add("")
        add("; ----- bit variables")
        for i, f in enumerate(FLAGS):
            self.names.add(f)
            self.symbols += 1
            add("%s\tBIT\t%s.%d" % (f, self.hexlit(0x20 + i // 8), i % 8))
        self.names.add("LEDBIT")
        self.symbols += 1
        add("LEDBIT\tBIT\tP1.0")
        add("")
        add("; ----- macros")
        for name, params, body in MACROS:
            self.names.add(name)
            self.symbols += 1
            add("%s\tMACRO\t%s" % (name, params))
            for b in body:
                self.no_fill_after.add(len(self.lines) - 1)
                add("\t" + b)
            self.no_fill_after.add(len(self.lines) - 1)
            add("\tENDM")
            add("")
        check_macro_store()

        add("; ----- reset and interrupt vectors")
        add("\tORG\t0000h")
        self.reserve("START", "T0ISR", "SERISR", "SEROUT")
        add("\tLJMP\tSTART")
        add("\tORG\t000Bh")
        add("\tLJMP\tT0ISR")
        add("\tORG\t0023h")
        add("\tLJMP\tSERISR")
        add("\tORG\t0030h")
        self.addr = 0x30

        self.style, self.lower = 0, False
        self.routine_header("T0ISR")
        self.define_label("T0ISR")
        for line, size in [("T0ISR:\tPUSH\tACC", 2), ("\tPUSH\tPSW", 2),
                           ("\tMOV\tTH0,#TICKRL", 3), ("\tINC\tTICKS", 2),
                           ("\tSETB\tTICKF", 2), ("\tPOP\tPSW", 2),
                           ("\tPOP\tACC", 2), ("\tRETI", 1)]:
            add(line)
            self.addr += size
        self.routine_header("SERISR")
        self.define_label("SERISR")
        add("SERISR:\tJNB\tRI,SERTX")
        self.addr += 3
        for line, size in [("\tCLR\tRI", 2), ("\tMOV\tKEYVAL,SBUF", 3),
                           ("\tSETB\tRXRDY", 2)]:
            add(line)
            self.addr += size
        self.names.add("SERTX")
        self.symbols += 1
        self.define_label("SERTX")
        add("SERTX:\tJNB\tTI,SERDONE")
        self.addr += 3
        add("\tCLR\tTI")
        add("\tCLR\tTXBUSY")
        self.addr += 4
        self.names.add("SERDONE")
        self.symbols += 1
        self.define_label("SERDONE")
        add("SERDONE:")
        add("\tRETI")
        self.addr += 1
        self.routine_header("SEROUT")
        self.entries.append((self.addr, "SEROUT"))
        self.define_label("SEROUT")
        add("SEROUT:\tJB\tTXBUSY,SEROUT")
        self.addr += 3
        for line, size in [("\tSETB\tTXBUSY", 2), ("\tMOV\tSBUF,A", 2),
                           ("\tRET", 1)]:
            add(line)
            self.addr += size
        self.data_tables()
        self.data_tables()

        self.routine_header("START")
        self.define_label("START")
        for line, size in [("START:\tMOV\tSP,#STKTOP", 3),
                           ("\tMOV\tTMOD,#TMODV", 3),
                           ("\tMOV\tTH1,#BAUDRL", 3),
                           ("\tMOV\tSCON,#50h", 3), ("\tSETB\tTR1", 2),
                           ("\tSETB\tTR0", 2), ("\tSETB\tET0", 2),
                           ("\tSETB\tES", 2), ("\tSETB\tEA", 2)]:
            add(line)
            self.addr += size
        self.style = 0
        self.macro_call()
        self.names.add("MAINLP")
        self.symbols += 1
        self.define_label("MAINLP")
        add("MAINLP:")
        for _ in range(6):
            self.emit_branch("LCALL", "{T}", 3, "call")
        self.emit("LJMP", "MAINLP", 3)

    def reserve(self, *names):
        for n in names:
            self.names.add(n)
            self.symbols += 1

    def body(self):
        self.header()
        while True:
            if self.addr >= CODE_LIMIT or self.symbols >= SYMBOL_LIMIT - 3:
                break
            if len(self.lines) >= self.line_budget:
                break
            if self.rng.random() < 0.08:
                self.data_tables()
                continue
            base = self.rng.choice(VERBS) + self.rng.choice(NOUNS)
            name = self.new_name(base[:10])
            self.routine(name, self.rng.randint(34, 130))
        self.add_line("")
        self.add_line("\tEND")

    # ----- target resolution -------------------------------------------
    def resolve(self):
        rng = self.rng
        routines = [n for _, n in self.entries]
        for i, item in enumerate(self.lines):
            if not isinstance(item, Branch):
                continue
            if item.kind in ("rel", "rel_back"):
                end = item.addr + item.size
                lo = bisect.bisect_left(self.label_addrs, end - BRANCH_REACH)
                hi = bisect.bisect_right(self.label_addrs, end + BRANCH_REACH)
                if item.kind == "rel_back":
                    back = bisect.bisect_right(self.label_addrs, item.addr)
                    if back > lo:
                        hi = back
                if hi > lo:
                    target = self.label_names[rng.randrange(lo, hi)]
                else:
                    self.stats["rel_fallback"] += 1
                    target = "$"
                text = item.template.replace("{T}", target)
            elif item.kind == "call":
                text = item.template.replace("{T}", rng.choice(routines))
            elif item.kind == "jump":
                text = item.template.replace("{T}", rng.choice(self.jump_labels))
            elif item.kind == "table":
                text = item.template.replace("{T}", rng.choice(self.tables))
            else:
                text = item.template
                while "{T}" in text:
                    text = text.replace("{T}", rng.choice(routines), 1)
            self.lines[i] = text


def lower_builtins(ops):
    """Lower-case the built-in words of an operand text, keep user names."""
    out, word = [], ""
    for ch in ops + "\0":
        if ch.isalnum() or ch == "_":
            word += ch
            continue
        if word:
            out.append(word.lower() if word in BUILTIN_NAMES else word)
            word = ""
        if ch != "\0":
            out.append(ch)
    return "".join(out)


def check_macro_store():
    """The assembler keeps all macro text in a 1000-byte store."""
    used = 0
    for _, params, body in MACROS:
        names = params.split(",")
        used += sum(len(n) + 1 for n in names) + 2 * (len(names) + 1)
        used += sum(len("\t" + b + "\n") + 1 for b in body) + 1
    assert used < 900, used


def filler_lines(rng, count, gen):
    """Comment and blank lines of the padding."""
    pool = [gen.comment_text(2, 14) for _ in range(min(count, 8192) + 1)]
    out = []
    while len(out) < count:
        r = rng.random()
        if r < 0.45:
            out.append("; " + rng.choice(pool))
        elif r < 0.55:
            out.append("\t; " + rng.choice(pool).lower())
        elif r < 0.60:
            out.append(";" + rng.choice(["-", "=", "*"]) * rng.choice([30, 50, 70]))
        elif r < 0.65:
            out.append(";")
        elif r < 0.95:
            out.append("")
        else:
            out.append(rng.choice(["  ", "\t", " \t"]))
    return out[:count]


def generate(total_lines, seed):
    rng = random.Random(seed)
    gen = Generator(rng, int(total_lines * BODY_SHARE))
    gen.body()
    gen.resolve()
    body = gen.lines
    fill = total_lines - len(body)
    if fill < 0:
        raise SystemExit("gen.py: %d lines are too few for the program body "
                         "(%d lines)" % (total_lines, len(body)))
    # Spread the padding over every gap between body lines, except inside
    # macro definitions, where comment lines would be stored as macro text.
    # The END line stays the last line.
    gaps = [i for i in range(len(body) - 1) if i not in gen.no_fill_after]
    counts = [0] * len(body)
    frng = random.Random(seed + 1)
    for _ in range(fill):
        counts[gaps[frng.randrange(len(gaps))]] += 1
    fill_text = iter(filler_lines(frng, fill, gen))
    out = []
    for line, n in zip(body, counts):
        if len(line) > MAX_LINE:
            raise SystemExit("gen.py: line too long: %r" % line)
        out.append(line)
        for _ in range(n):
            out.append(next(fill_text))
    assert len(out) == total_lines
    gen.stats.update(body_lines=len(body), filler_lines=fill,
                     code_bytes=gen.addr, user_symbols=gen.symbols)
    return out, gen.stats


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("lines", help="number of lines (10k, 100k, 1m or a number)")
    ap.add_argument("output", help="source file to write (.a51)")
    ap.add_argument("--seed", type=int, default=DEFAULT_SEED)
    ap.add_argument("--quiet", action="store_true")
    args = ap.parse_args()
    lines, stats = generate(parse_count(args.lines), args.seed)
    with open(args.output, "w", newline="\n") as f:
        f.write("\n".join(lines))
        f.write("\n")
    if not args.quiet:
        print("%s: %d lines (%d program, %d padding), %d user symbols, "
              "about %d bytes of code and data" % (
                  args.output, len(lines), stats["body_lines"],
                  stats["filler_lines"], stats["user_symbols"],
                  stats["code_bytes"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
