; A small monitor for a Z80 board, written to be taken apart again by the export's tests: a
; command letter chooses a handler from a jump table, texts go out through a restart, a
; checksum runs over a buffer, and the interrupt of mode 1 counts ticks.
;
; The tests assemble it with pasmo and mark its data from the symbols: bytes_NAME up to
; end_bytes_NAME as bytes, and words_NAME up to end_words_NAME as words.

PORT_DATA   EQU $10
PORT_STATUS EQU $11
STACK       EQU $FF00
BUFFER      EQU $C000

        ORG $0000
reset:  DI
        LD SP,STACK
        JP init

        DEFS $0008-$
        JP putc                 ; RST $08: A to the port
        DEFS $0010-$
        JP puts                 ; RST $10: the text at HL

        DEFS $0038-$
; RST $38, the interrupt of mode 1.
tick:   PUSH HL
        LD HL,(ticks)
        INC HL
        LD (ticks),HL
        POP HL
        EI
        RETI

; Sends A to the port once the board is ready for it.
putc:   PUSH AF
wait:   IN A,(PORT_STATUS)
        BIT 1,A
        JR Z,wait
        POP AF
        OUT (PORT_DATA),A
        RET

; Sends the text at HL up to its zero byte.
puts:   LD A,(HL)
        OR A
        RET Z
        RST $08
        INC HL
        JR puts

init:   IM 1
        LD IX,state
        LD (IX+0),0
        LD (IX+1),10
        LD IY,BUFFER
        EI
prompt: LD HL,text_prompt
        RST $10
        CALL getc
        CP 'a'
        JR C,upper
        SUB 'a'-'A'
upper:  LD HL,text_letters
        LD BC,5
        CPIR
        JR NZ,unknown
        LD A,4
        SUB C
        ADD A,A
        LD E,A
        LD D,0
        LD HL,handlers
        ADD HL,DE
        LD A,(HL)
        INC HL
        LD H,(HL)
        LD L,A
        JP (HL)
unknown: LD HL,text_unknown
        RST $10
        JR prompt

getc:   IN A,(PORT_STATUS)
        RRCA
        JR NC,getc
        IN A,(PORT_DATA)
        RET

; The sum of 256 bytes from (IY), kept at (IX+1).
checksum: LD B,0
        XOR A
sum:    ADD A,(IY+0)
        INC IY
        DJNZ sum
        LD (IX+1),A
        JP prompt

dump:   LD HL,BUFFER
        LD B,16
dump_byte: LD A,(HL)
        CALL print_hex
        INC HL
        DJNZ dump_byte
        JP prompt

print_hex: PUSH AF
        RRCA
        RRCA
        RRCA
        RRCA
        CALL nibble
        POP AF
nibble: AND $0F
        ADD A,$90
        DAA
        ADC A,$40
        DAA
        RST $08
        RET

go:     LD HL,(start_address)
        JP (HL)

clear:  LD HL,BUFFER
        LD DE,BUFFER+1
        LD BC,255
        LD (HL),0
        LDIR
        JP prompt

help:   LD HL,text_help
        RST $10
        JP prompt

bytes_letters:
text_letters: DEFB "CDGZH"
end_bytes_letters:

words_handlers:
handlers: DEFW checksum, dump, go, clear, help
end_words_handlers:

bytes_texts:
text_prompt:  DEFB 13, 10, "> ", 0
text_unknown: DEFB "Unknown; try H", 13, 10, 0
text_help:    DEFB "C sum, D dump, G go, Z zero, ", $22, "H", $22, " help", $7F, $A0, 0
end_bytes_texts:

words_vars:
ticks:         DEFW 0
start_address: DEFW $8000
end_words_vars:

bytes_state:
state:  DEFB 0, 0
end_bytes_state:
