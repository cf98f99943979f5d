#include <string>

#include "platform/platform.h"
#include "workspace/address_text.h"
#include "workspace/settings.h"
#include "workspace/workspace.h"

namespace {

constexpr std::size_t AddressColumnWidth = 4;

// Every listing line begins with its address in four hex digits; a line the user has edited
// still does. Reading stops at the first character that is no hex digit, so a line that
// does not begin with one reads as address 0.
uint16_t LineAddress(std::string_view line) {
  uint16_t address = 0;
  for (char character : line.substr(0, AddressColumnWidth)) {
    const int digit = DigitValue(character, 16);
    if (digit < 0) break;
    address = static_cast<uint16_t>(address * 16 + digit);
  }
  return address;
}

}  // namespace

void MarkSelectedLine(uint8_t mark) {
  const int selected = ListingSelected();
  if (selected < 0) return;
  Image.marks[LineAddress(ListingLine(selected))] = mark;
}

// The comment is whatever follows the line's first ";", even when that ";" came from the
// listing itself (the byte column of one layout, the character shown by a DEFB line).
void EditComment() {
  const int selected = ListingSelected();
  if (selected < 0) return;
  const std::string line(ListingLine(selected));
  const std::size_t semicolon = line.find(';');
  const std::string code = line.substr(0, semicolon);
  const std::string comment = semicolon == std::string::npos ? "" : line.substr(semicolon + 1);
  const std::string answer = InputBox("Comment", "Make your comment:", comment);
  // An empty answer counts as a cancel, so a comment can be changed but never removed.
  if (answer.empty()) return;
  ListingReplace(selected, code + ";" + answer);
}
