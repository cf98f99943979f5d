; A game loaded at $8000 beside a ROM it calls: sprites, a state machine entered through a
; table of JP instructions, handlers installed by writing a CALL's target, level names reached
; through a table of pointers, variables, and a zeroed buffer.

rom_cls     equ $0D6B
rom_print   equ $203C
rom_beep    equ $03B5

        org $8000
start:  call rom_cls
        ld hl,level1
        ld (handler+1),hl       ; the level's handler is called through this CALL
        xor a
        ld (state),a
frame:  halt
        call input
        ld a,(state)
        ld l,a
        add a,a
        add a,l                 ; three bytes an entry
        ld l,a
        ld h,0
        ld de,states
        add hl,de
        jp (hl)

states: jp state_title
        jp state_play
        jp state_dead

state_title:
        ld hl,level_names
        ld a,(level)
        add a,a
        ld e,a
        ld d,0
        add hl,de
        ld e,(hl)
        inc hl
        ld d,(hl)
        ld bc,12
        call rom_print
        ld a,(keys)
        or a
        jr z,frame
        ld a,1
        ld (state),a
        jr frame

state_play:
handler:
        call 0                  ; written by start and by next_level
        ld a,(lives)
        or a
        jr nz,play_on
        ld a,2
        ld (state),a
play_on:
        call draw_sprites
        jp frame

state_dead:
        ld de,$0100
        ld hl,$0200
        call rom_beep
        ld hl,(score)
        ld de,(high_score)
        or a
        sbc hl,de
        jr c,dead_low
        ld hl,(score)
        ld (high_score),hl
dead_low:
        xor a
        ld (state),a
        jp frame

level1: ld a,(keys)
        and 1
        ret z
        ld hl,(score)
        inc hl
        ld (score),hl
        ld a,(hl)
        cp 10
        ret c
next_level:
        ld hl,level2
        ld (handler+1),hl
        ld a,1
        ld (level),a
        ret

level2: ld a,(keys)
        and 3
        ret z
        ld a,(lives)
        dec a
        ld (lives),a
        ret

input:  ld bc,$7FFE
        in a,(c)
        cpl
        and $1F
        ld (keys),a
        ret

draw_sprites:
        ld ix,sprites
        ld iy,positions
        ld b,4
ds_next:
        push bc
        ld l,(iy+0)
        ld h,(iy+1)
        ld c,16
ds_row: ld a,(ix+0)
        xor (hl)
        ld (hl),a
        inc ix
        inc h
        dec c
        jr nz,ds_row
        inc iy
        inc iy
        pop bc
        djnz ds_next
        ret

clear_buffer:                   ; unused by the game itself: called by the loader
        ld hl,buffer
        ld de,buffer+1
        ld bc,127
        ld (hl),0
        ldir
        ret

level_names:
        dw name1, name2, name3
name1:  db "THE CAVES",0
name2:  db "THE TOWER",0
name3:  db "THE DRAGON'S LAIR",0

sprites:
        db $00,$18,$3C,$7E,$FF,$DB,$FF,$7E,$3C,$18,$00,$24,$42,$81,$00,$00
        db $3C,$42,$A5,$81,$A5,$99,$42,$3C,$00,$00,$18,$18,$00,$00,$00,$00
        db $18,$18,$3C,$3C,$7E,$7E,$FF,$FF,$18,$18,$18,$18,$3C,$00,$00,$00
        db $81,$42,$24,$18,$18,$24,$42,$81,$00,$00,$00,$00,$FF,$FF,$00,$00

positions:
        dw $4000, $4020, $4840, $5060

state:  db 0
level:  db 0
lives:  db 3
keys:   db 0
score:  dw 0
high_score:
        dw 500
high_name:
        db "ACE"
buffer: ds 128
