; A game cartridge at $4000: the header the system ROM looks for ("AB", then the addresses of
; the start-up routine, a statement handler, a device handler and a program text), and code that
; calls the system ROM's entry points and its hooks in RAM.
chget   EQU $009F
chput   EQU $00A2
beep    EQU $00C0
cls     EQU $00C3
gtstck  EQU $00D5
gttrig  EQU $00D8
wrtvdp  EQU $0047
htimi   EQU $FD9F
jiffy   EQU $FC9E
score   EQU $E000
lives   EQU $E002
player  EQU $E003
saved_hook EQU $E010

        ORG $4000
        DEFM "AB"
        DEFW init, 0, 0, 0
        DEFS 6, 0

init:   LD HL, htimi
        LD DE, saved_hook
        LD BC, 5
        LDIR
        DI
        LD A, $C3
        LD (htimi), A
        LD HL, on_interrupt
        LD (htimi + 1), HL
        EI
        CALL cls
        LD HL, title
        CALL print
        CALL chget
new_game:
        LD HL, 0
        LD (score), HL
        LD A, 3
        LD (lives), A
        LD A, 16
        LD (player), A
game_loop:
        HALT
        XOR A
        CALL gtstck
        CP 3
        CALL Z, move_right
        CP 7
        CALL Z, move_left
        XOR A
        CALL gttrig
        OR A
        CALL NZ, fire
        LD A, (lives)
        OR A
        JR NZ, game_loop
        LD HL, game_over
        CALL print
        CALL chget
        JR new_game

move_right:
        LD A, (player)
        CP 30
        RET NC
        INC A
        LD (player), A
        RET

move_left:
        LD A, (player)
        OR A
        RET Z
        DEC A
        LD (player), A
        RET

fire:   CALL beep
        LD HL, (score)
        LD DE, 10
        ADD HL, DE
        LD (score), HL
        LD A, (player)
        LD E, A
        LD D, 0
        LD HL, shot_pattern
        ADD HL, DE
        LD B, (HL)
        LD C, 7
        JP wrtvdp

print:  LD A, (HL)
        OR A
        RET Z
        CALL chput
        INC HL
        JR print

on_interrupt:
        PUSH AF
        LD A, (jiffy)
        AND 63
        JR NZ, on_interrupt_done
        LD A, (lives)
        DEC A
        LD (lives), A
on_interrupt_done:
        POP AF
        JP saved_hook

title:  DEFM "SPACE DEFENDER", 13, 10, "(C) 1985 PRESS ANY KEY", 13, 10, 0
game_over:
        DEFM "GAME OVER", 13, 10, 0
shot_pattern:
        DEFB $01, $03, $07, $0F, $1F, $3F, $7F, $FF, $7F, $3F, $1F, $0F, $07, $03, $01, $00
        DEFB $18, $3C, $7E, $FF, $FF, $7E, $3C, $18, $00, $66, $FF, $FF, $7E, $3C, $18, $00

        DEFS $4200 - $, $FF
