; Routines that call and jump into the system ROM and read its variables, outside the image;
; the system calls them, nothing in the image does.
        ORG $8000
start:  LD HL, prompt
        JP $FDE6
prompt: DEFM "Press a key", 0
getkey: CALL $FDE0
        LD A, ($F3F8)
        CP $1B
        JR Z, esc
        RET
esc:    XOR A
        RET
beep:   LD A, 7
        JP $00A2
