// What follows a RST or CALL, as the user writes it for the trace: the routine's address, typed
// as the start address is, a colon, and byte, word, bytes:COUNT or string ("8:byte",
// "$18:string", "#1234:bytes:3").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/code_trace.h"

// The most bytes bytes:COUNT takes: more than any routine reads from behind its call.
constexpr unsigned MostArgumentBytes = 256;

// Empty when the text is no such rule, or the address lies above 65535.
std::optional<CallArguments> ParseArgumentRule(std::string_view text);
// The rule as ParseArgumentRule reads it back: "$0008:byte", "$1234:bytes:3".
std::string ArgumentRuleText(const CallArguments& rule);
