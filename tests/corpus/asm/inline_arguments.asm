; A program loaded at $8000 whose routines take their arguments from behind the CALL: a text
; up to a zero byte, a screen position of two bytes, a word. Each routine takes its return
; address off the stack, reads the arguments through it and returns behind them.
console EQU $01

        ORG $8000
start:  LD SP, $FF00
        CALL at
        DEFB 2, 10
        CALL say
        DEFM "INVENTORY", 0
        CALL at
        DEFB 4, 2
        LD HL, items
show_item:
        LD A, (HL)
        OR A
        JR Z, totals
        PUSH HL
        CALL say
        DEFM "- ", 0
        POP HL
        CALL print_hl_text
        CALL say
        DEFB 13, 10, 0
        JR show_item
totals: CALL add_constant
        DEFW 1500
        CALL say
        DEFM "Total weight: ", 0
        CALL print_number
        HALT

; Prints the zero-ended text behind the call.
say:    EX (SP), HL
say_next:
        LD A, (HL)
        INC HL
        OR A
        JR Z, say_done
        OUT (console), A
        JR say_next
say_done:
        EX (SP), HL
        RET

; Moves the cursor to the row and column given as the two bytes behind the call.
at:     EX (SP), HL
        LD A, 27
        OUT (console), A
        LD A, (HL)
        ADD A, 32
        OUT (console), A
        INC HL
        LD A, (HL)
        ADD A, 32
        OUT (console), A
        INC HL
        EX (SP), HL
        RET

; Adds the word behind the call to the running total and leaves it in HL.
add_constant:
        POP DE
        LD A, (DE)
        LD C, A
        INC DE
        LD A, (DE)
        LD B, A
        INC DE
        PUSH DE
        LD HL, (total)
        ADD HL, BC
        LD (total), HL
        RET

print_hl_text:
        LD A, (HL)
        INC HL
        OR A
        RET Z
        OUT (console), A
        JR print_hl_text

print_number:
        LD DE, 10000
        CALL digit
        LD DE, 1000
        CALL digit
        LD DE, 100
        CALL digit
        LD DE, 10
        CALL digit
        LD A, L
        ADD A, '0'
        OUT (console), A
        RET
digit:  LD A, '0' - 1
digit_count:
        INC A
        OR A
        SBC HL, DE
        JR NC, digit_count
        ADD HL, DE
        OUT (console), A
        RET

total:  DEFW 0
items:  DEFM "Rope", 0, "Lantern", 0, "Compass", 0, "Map of the caves", 0, 0
