; A library at $6000: after its name, a table of entry points that programs loaded later call;
; nothing in the image refers to the table or to the routines behind it.
        ORG $6000
start:  LD HL, name
        JP $00A2
name:   DEFM "KEYLIB 1.0", 0
        JP getkey
        JP beep
        JP clear
getkey: IN A, ($AA)
        AND $7F
        JR Z, getkey
        RET
beep:   LD A, 7
        OUT ($AB), A
        RET
clear:  LD HL, $C000
        LD DE, $C001
        LD BC, 767
        LD (HL), 32
        LDIR
        RET
