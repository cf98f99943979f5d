; A CP/M command: a jump over its copyright text, BDOS calls, texts that end in "$", messages
; printed by a routine that takes its text from behind its CALL, and commands dispatched by
; name through a table of names and a table of handlers.

bdos    equ $0005
fcb     equ $005C
cmdline equ $0080

        org $0100
        jp main
        db "MINITOOL 2.1 (C) 1987 NOBODY",13,10,"$"

main:   ld sp,stack
        call print_inline
        db "MINITOOL ready",13,10,0
        ld hl,cmdline+1
        call skip_blanks
        ld de,names
        ld b,0
find:   push hl
        call compare
        pop hl
        jr z,found
        inc b
        ld a,(de)
        or a
        jr nz,find
        ld de,unknown
        ld c,9
        call bdos
        rst 0

found:  ld a,b
        add a,a
        ld c,a
        ld b,0
        ld hl,handlers
        add hl,bc
        ld a,(hl)
        inc hl
        ld h,(hl)
        ld l,a
        jp (hl)

; Compares the name at DE with the text at HL; leaves DE behind the name.
compare:
        ld a,(de)
        inc de
        or a
        jr z,cmp_end
        cp (hl)
        inc hl
        jr z,compare
cmp_skip:
        ld a,(de)
        inc de
        or a
        jr nz,cmp_skip
        inc a
        ret
cmp_end:
        ld a,(hl)
        cp ' '+1
        ccf
        sbc a,a
        ret

skip_blanks:
        ld a,(hl)
        cp ' '
        ret nz
        inc hl
        jr skip_blanks

print_inline:
        ex (sp),hl
pi_next:
        ld a,(hl)
        inc hl
        or a
        jr z,pi_done
        push hl
        ld e,a
        ld c,2
        call bdos
        pop hl
        jr pi_next
pi_done:
        ex (sp),hl
        ret

do_dir: call print_inline
        db "No files",13,10,0
        ret

do_type:
        ld de,fcb
        ld c,15
        call bdos
        inc a
        jr z,no_file
type_loop:
        ld de,fcb
        ld c,20
        call bdos
        or a
        ret nz
        ld hl,$0080
        ld b,128
type_char:
        ld a,(hl)
        cp $1A
        ret z
        push hl
        push bc
        ld e,a
        ld c,2
        call bdos
        pop bc
        pop hl
        inc hl
        djnz type_char
        jr type_loop
no_file:
        ld de,missing
        ld c,9
        jp bdos

do_hex: ld a,(fcb+1)
        ld b,a
        rrca
        rrca
        rrca
        rrca
        call hex_digit
        ld a,b
hex_digit:
        and $0F
        ld hl,digits
        ld e,a
        ld d,0
        add hl,de
        ld e,(hl)
        ld c,2
        jp bdos

names:  db "DIR",0,"TYPE",0,"HEX",0,0
handlers:
        dw do_dir, do_type, do_hex
unknown:
        db "Unknown command",13,10,"$"
missing:
        db "No such file",13,10,"$"
digits: db "0123456789ABCDEF"
        ds 64
stack:
