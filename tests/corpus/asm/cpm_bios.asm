; The BIOS of a CP/M machine at $F200: the jump table that the system and programs call by
; position, the character and disk routines behind it, and the disk parameter tables.
iobyte  EQU $0003
cdisk   EQU $0004
ccp     EQU $DC00
bdos    EQU $E406
con_status EQU $00
con_data   EQU $01
fdc_track  EQU $11
fdc_sector EQU $12
fdc_data   EQU $13
fdc_command EQU $10
dma_low    EQU $14
dma_high   EQU $15

        ORG $F200
        JP boot
wboote: JP wboot
        JP const
        JP conin
        JP conout
        JP list
        JP punch
        JP reader
        JP home
        JP seldsk
        JP settrk
        JP setsec
        JP setdma
        JP read
        JP write
        JP listst
        JP sectran

dph0:   DEFW 0, 0, 0, 0, dirbuf, dpb, chk0, all0
dph1:   DEFW 0, 0, 0, 0, dirbuf, dpb, chk1, all1
dpb:    DEFW 26
        DEFB 3, 7, 0
        DEFW 242, 63
        DEFB $C0, 0
        DEFW 16, 2

signon: DEFM 13, 10, "64K CP/M 2.2 BIOS 1.3", 13, 10, 0

boot:   LD SP, $80
        LD HL, signon
        CALL print
        XOR A
        LD (iobyte), A
        LD (cdisk), A
wboot:  LD SP, $80
        LD A, $C3
        LD ($0000), A
        LD HL, wboote
        LD ($0001), HL
        LD ($0005), A
        LD HL, bdos
        LD ($0006), HL
        LD BC, $0080
        CALL setdma
        EI
        LD A, (cdisk)
        LD C, A
        JP ccp

print:  LD A, (HL)
        OR A
        RET Z
        LD C, A
        CALL conout
        INC HL
        JR print

const:  IN A, (con_status)
        AND 1
        RET Z
        LD A, $FF
        RET

conin:  CALL const
        JR Z, conin
        IN A, (con_data)
        AND $7F
        RET

conout: IN A, (con_status)
        AND 2
        JR Z, conout
        LD A, C
        OUT (con_data), A
        RET

list:
punch:  RET

listst: XOR A
        RET

reader: LD A, $1A
        RET

home:   LD C, 0
settrk: LD A, C
        OUT (fdc_track), A
        RET

seldsk: LD HL, 0
        LD A, C
        CP 2
        RET NC
        LD HL, dph0
        OR A
        RET Z
        LD HL, dph1
        RET

setsec: LD A, C
        OUT (fdc_sector), A
        RET

setdma: LD A, C
        OUT (dma_low), A
        LD A, B
        OUT (dma_high), A
        RET

sectran:
        EX DE, HL
        ADD HL, BC
        LD L, (HL)
        LD H, 0
        RET

read:   LD A, $88
        JR transfer
write:  LD A, $A8
transfer:
        OUT (fdc_command), A
        LD B, 0
transfer_wait:
        IN A, (fdc_command)
        BIT 0, A
        JR NZ, transfer_done
        DJNZ transfer_wait
transfer_done:
        IN A, (fdc_command)
        AND $1C
        RET Z
        LD A, 1
        RET

translate:
        DEFB 1, 7, 13, 19, 25, 5, 11, 17, 23, 3, 9, 15, 21
        DEFB 2, 8, 14, 20, 26, 6, 12, 18, 24, 4, 10, 16, 22

dirbuf: DEFS 128, 0
chk0:   DEFS 16, 0
all0:   DEFS 31, 0
chk1:   DEFS 16, 0
all1:   DEFS 31, 0
