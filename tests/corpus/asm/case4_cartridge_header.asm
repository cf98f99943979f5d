; A cartridge at $4000 whose header ("AB" and its table of words) comes first; the start-up
; routine is named by the header.
        ORG $4000
        DEFM "AB"
        DEFW init, 0, 0, 0
        DEFS 6, 0
init:   LD HL, message
print:  LD A, (HL)
        OR A
        RET Z
        CALL $00A2
        INC HL
        JR print
message:
        DEFM "READY", 0
