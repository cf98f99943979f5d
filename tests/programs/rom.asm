; A small ROM as machines of the time had them: restart vectors with inline arguments, an
; interrupt routine, a command loop that dispatches through a table of addresses, message and
; keyword texts, a font, zero padding and an erased ($FF) end.
; Arguments: RST $08 is followed by an error number, RST $18 by a text that ends in a zero.

errnr   equ $4000
cursor  equ $4001
ticks   equ $4003
keybuf  equ $4005

        org $0000
reset:  di
        xor a
        jp start

        ds $0008-$,$FF
error:  pop hl                  ; RST $08: the error number follows the RST
        ld a,(hl)
        ld (errnr),a
        jp report

        ds $0010-$,$FF
putc:   jp print_char           ; RST $10: prints A

        ds $0018-$,$FF
puts:   ex (sp),hl              ; RST $18: prints the text behind the RST
        call print_string
        ex (sp),hl
        ret

        ds $0038-$,$FF
irq:    push af                 ; the frame interrupt counts ticks
        push hl
        ld hl,(ticks)
        inc hl
        ld (ticks),hl
        pop hl
        pop af
        ei
        ret

        ds $0066-$,$FF
nmi:    retn

; Entered by programs through fixed addresses, never from the ROM itself.
        ds $0070-$,$FF
vectors:
        jp print_char
        jp read_key
        jp clear_screen
        jp print_number

start:  ld sp,$4400
        call clear_screen
        rst $18
        db "MINI ROM 1.0",13,0
        im 1
        ei
main_loop:
        ld a,'>'
        rst $10
        call read_key
        cp 4
        jr nc,bad_command
        ld hl,commands
        add a,a
        ld e,a
        ld d,0
        add hl,de
        ld a,(hl)
        inc hl
        ld h,(hl)
        ld l,a
        jp (hl)
bad_command:
        rst $08
        db 2
        jr main_loop

; Reached only through this table.
commands:
        dw cmd_list, cmd_run, cmd_new, cmd_beep

cmd_list:
        ld hl,keywords
list_next:
        ld a,(hl)
        or a
        jr z,list_done
list_char:
        ld a,(hl)
        inc hl
        bit 7,a
        jr nz,list_last
        rst $10
        jr list_char
list_last:
        and $7F
        rst $10
        ld a,' '
        rst $10
        jr list_next
list_done:
        jp main_loop

cmd_run:
        ld a,(keybuf)
        ld b,a
        call print_number
        rst $08
        db 1
        jp main_loop

cmd_new:
        ld hl,$4100
        ld de,$4101
        ld bc,$00FF
        ld (hl),0
        ldir
        rst $18
        db "OK",13,0
        jp main_loop

cmd_beep:
        ld a,(keybuf)
        ld (tone+1),a           ; the length of the tone is written into the loop
        ld c,100
tone:   ld b,0
beep_wait:
        djnz beep_wait
        ld a,c
        and $10
        out ($FE),a
        dec c
        jr nz,tone
        jp main_loop

report: ld a,(errnr)
        add a,a
        ld e,a
        ld d,0
        ld hl,messages
        add hl,de
        ld e,(hl)
        inc hl
        ld d,(hl)
        ex de,hl
        call print_string
        ld sp,$4400
        jp main_loop

print_string:
        ld a,(hl)
        inc hl
        or a
        ret z
        rst $10
        jr print_string

print_number:                   ; B in decimal
        ld hl,powers
        ld c,0
pn_digit:
        ld a,(hl)
        or a
        ret z
        ld d,a
        ld a,b
        ld e,'0'
pn_sub: cp d
        jr c,pn_out
        sub d
        inc e
        jr pn_sub
pn_out: ld b,a
        ld a,e
        rst $10
        inc hl
        jr pn_digit

print_char:
        push hl
        push de
        push af
        sub ' '
        ld l,a
        ld h,0
        add hl,hl
        add hl,hl
        add hl,hl
        ld de,font
        add hl,de
        ex de,hl
        ld hl,(cursor)
        ld b,8
pc_row: ld a,(de)
        ld (hl),a
        inc de
        inc h
        djnz pc_row
        ld hl,(cursor)
        inc hl
        ld (cursor),hl
        pop af
        pop de
        pop hl
        ret

read_key:
        ld bc,$FEFE
rk_scan:
        in a,(c)
        cpl
        and $1F
        jr nz,rk_found
        rlc b
        jr c,rk_scan
        jr read_key
rk_found:
        ld (keybuf),a
        ld hl,bit_masks
        ld b,0
rk_bit: cp (hl)
        ret z
        inc hl
        inc b
        jr rk_bit

clear_screen:
        ld hl,$4000
        ld (cursor),hl
        ld bc,$1800
cs_loop:
        ld (hl),0
        inc hl
        dec bc
        ld a,b
        or c
        jr nz,cs_loop
        ret

messages:
        dw msg_ok, msg_syntax, msg_range
msg_ok: db "OK",13,0
msg_syntax:
        db "Nonsense in command",13,0
msg_range:
        db "Number too big",13,0

keywords:
        db "LIS",'T'+$80, "RU",'N'+$80, "NE",'W'+$80, "BEE",'P'+$80, 0

powers: db 100,10,1,0

bit_masks:
        db 1,2,4,8,16

font:   ; space, !, ", #
        db $00,$00,$00,$00,$00,$00,$00,$00
        db $00,$10,$10,$10,$10,$00,$10,$00
        db $00,$24,$24,$00,$00,$00,$00,$00
        db $00,$24,$7E,$24,$24,$7E,$24,$00
        ; 0 to 9
        db $00,$3C,$46,$4A,$52,$62,$3C,$00
        db $00,$18,$28,$08,$08,$08,$3E,$00
        db $00,$3C,$42,$02,$3C,$40,$7E,$00
        db $00,$3C,$42,$0C,$02,$42,$3C,$00
        db $00,$08,$18,$28,$48,$7E,$08,$00
        db $00,$7E,$40,$7C,$02,$42,$3C,$00
        db $00,$3C,$40,$7C,$42,$42,$3C,$00
        db $00,$7E,$02,$04,$08,$10,$10,$00
        db $00,$3C,$42,$3C,$42,$42,$3C,$00
        db $00,$3C,$42,$42,$3E,$02,$3C,$00
        ; A to F
        db $00,$3C,$42,$42,$7E,$42,$42,$00
        db $00,$7C,$42,$7C,$42,$42,$7C,$00
        db $00,$3C,$42,$40,$40,$42,$3C,$00
        db $00,$78,$44,$42,$42,$44,$78,$00
        db $00,$7E,$40,$7C,$40,$40,$7E,$00
        db $00,$7E,$40,$7C,$40,$40,$40,$00

        ds 64                   ; room left for patches
        ds $0800-$,$FF
