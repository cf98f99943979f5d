// The address a listing line stands for, read back from its text.
#pragma once

#include <cstdint>
#include <string_view>

// Every listing line begins with its address in four hex digits; a line the user has edited
// still does. Reading stops at the first character that is no hex digit, so a line that does
// not begin with one reads as address 0.
uint16_t LineAddress(std::string_view line);
