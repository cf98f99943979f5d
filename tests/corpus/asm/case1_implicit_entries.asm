; A program at $0000 that uses no restart: the restart addresses $0010 and $0018 fall inside
; a CALL and inside a text.
        ORG $0000
        JP start
r4:     LD A, 4
        OUT ($10), A
        RET
start:  LD SP, $F000
        LD HL, text
        XOR A
        CALL r4
        JR $
text:   DEFM "Hello, world", 0
