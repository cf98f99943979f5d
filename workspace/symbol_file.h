// Symbol files, as assemblers write them and read them: "NAME EQU value" (pasmo's third
// argument writes these; the value in decimal, $hex, #hex, 0xhex or hex with a trailing H) and
// "name = $hex". Blank lines and lines that start with ";" are skipped, and so is a UTF-8
// byte-order mark before the first line.
#pragma once

#include <string>
#include <string_view>

#include "engine/source_labels.h"

// Fills symbols from text; on any fault (a line of neither form, a name no assembler takes, a
// name given twice, a value above $FFFF) leaves symbols as they were and sets error to one line
// that starts "line N: ". A name symbols already holds moves to the address the text gives.
bool ReadSymbolText(std::string_view text, SymbolTable& symbols, std::string& error);
// "NAME EQU $hex" for every name, by address, every line ended by LF.
std::string WriteSymbolText(const SymbolTable& symbols);
