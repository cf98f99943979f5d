; A system ROM at $0000: restarts, a table of entry points at fixed addresses that other
; programs call (nothing in the ROM calls them), hooks in RAM that the ROM calls so programs can
; take them over, interrupt mode 2 with its vector table, and the non-maskable interrupt.
hook_keyboard   EQU $FD9A
hook_timer      EQU $FD9F
hook_print      EQU $FDA4
vdp_data        EQU $98
vdp_control     EQU $99
keyboard_port   EQU $A9
ticks           EQU $FC9E
cursor          EQU $FCA0
key_buffer      EQU $FCA2

        ORG $0000
reset:  DI
        JP init
        DEFB 0, 0, 0, 0
rst08:  JP print_char
        DEFB 0, 0, 0, 0, 0
rst10:  JP read_key
        DEFB 0, 0, 0, 0, 0
rst18:  JP print_text
        DEFB 0, 0, 0, 0, 0
        DEFS $38 - $, $FF
rst38:  PUSH AF
        PUSH HL
        CALL hook_timer
        LD HL, (ticks)
        INC HL
        LD (ticks), HL
        POP HL
        POP AF
        EI
        RETI

; The entry points of the ROM: their addresses never change from one version to the next.
        DEFS $0050 - $, $FF
entry_print_char:  JP print_char
entry_read_key:    JP read_key
entry_print_text:  JP print_text
entry_clear:       JP clear_screen
entry_beep:        JP beep
entry_set_cursor:  JP set_cursor
entry_version:     JP version

        DEFS $0066 - $, $FF
nmi:    PUSH AF
        LD A, $0F
        OUT (vdp_control), A
        POP AF
        RETN

init:   LD SP, $F380
        IM 2
        LD A, vectors / 256
        LD I, A
        LD HL, $C9C9
        LD (hook_keyboard), HL
        LD (hook_timer), HL
        LD (hook_print), HL
        CALL clear_screen
        LD HL, banner
        CALL print_text
        EI
main_loop:
        CALL read_key
        CP 13
        JR Z, new_line
        CP 7
        CALL Z, beep
        CALL print_char
        JR main_loop
new_line:
        LD A, 13
        RST $08
        LD A, 10
        RST $08
        JR main_loop

print_char:
        PUSH AF
        CALL hook_print
        POP AF
        OUT (vdp_data), A
        PUSH HL
        LD HL, (cursor)
        INC HL
        LD (cursor), HL
        POP HL
        RET

print_text:
        LD A, (HL)
        OR A
        RET Z
        RST $08
        INC HL
        JR print_text

read_key:
        CALL hook_keyboard
        LD A, (key_buffer)
        OR A
        JR Z, read_key
        PUSH AF
        XOR A
        LD (key_buffer), A
        POP AF
        RET

clear_screen:
        LD HL, 0
        LD (cursor), HL
        CALL set_cursor
        LD BC, 960
clear_next:
        LD A, ' '
        OUT (vdp_data), A
        DEC BC
        LD A, B
        OR C
        JR NZ, clear_next
        RET

set_cursor:
        LD A, L
        OUT (vdp_control), A
        LD A, H
        OR $40
        OUT (vdp_control), A
        RET

beep:   LD B, 0
beep_cycle:
        LD A, B
        AND $10
        OUT (keyboard_port), A
        DJNZ beep_cycle
        RET

version:
        LD HL, version_text
        LD A, 2
        RET

keyboard_interrupt:
        PUSH AF
        IN A, (keyboard_port)
        LD (key_buffer), A
        CALL hook_keyboard
        POP AF
        EI
        RETI

timer_interrupt:
        PUSH AF
        PUSH HL
        CALL hook_timer
        LD HL, (ticks)
        INC HL
        LD (ticks), HL
        POP HL
        POP AF
        EI
        RETI

spare_interrupt:
        EI
        RETI

banner: DEFM "Z80 SYSTEM ROM - 32K RAM FREE", 13, 10, 0
version_text:
        DEFM "Version 2.1", 0
key_table:
        DEFB "1234567890-=", 8, 9, "qwertyuiop[]", 13, "asdfghjkl;'", 0

        DEFS $0300 - $, $FF
vectors:
        DEFW keyboard_interrupt, timer_interrupt, spare_interrupt, spare_interrupt
        DEFW spare_interrupt, spare_interrupt, spare_interrupt, spare_interrupt
