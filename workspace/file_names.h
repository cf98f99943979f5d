// The names the file requesters return, as the commands that write files finish them.
#pragma once

#include <string>
#include <string_view>

// The path with the extension (".asm") put behind it, unless it already ends in it in any case:
// "prog.lst" becomes "prog.lst.asm", "PROG.ASM" stays.
std::string WithExtension(std::string path, std::string_view extension);

// Up to and including the last separator; both kinds, as a typed name may hold either. "" when
// there is none.
std::string DirectoryOf(const std::string& path);
