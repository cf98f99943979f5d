; Texts and tables that happen to decode as plausible instructions, behind a little code that
; reaches them only by address.
        ORG $8000
start:  LD HL, help
        CALL print
        LD HL, steps
        LD B, 16
step:   LD A, (HL)
        OUT ($40), A
        INC HL
        DJNZ step
        RET
print:  LD A, (HL)
        OR A
        RET Z
        OUT ($41), A
        INC HL
        JR print
help:   DEFM "1. Press 0 to load; 2: set 31 as speed! #3 = save (F1 or F2).", 13, 10
        DEFM "Use !\"#$%&'()*+,-./ to choose 8 to 32 bits: xyzw ABC<>?", 0
steps:  DEFB $21, $00, $40, $3E, $01, $32, $10, $C0, $11, $22, $33, $01, $CD, $10, $27, $C9
curve:  DEFW $0110, $0220, $0330, $0440, $0550, $0660, $0770, $0880
