#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "workspace/line_address.h"
#include "workspace/settings.h"
#include "workspace/value_text.h"
#include "workspace/workspace.h"

namespace {

constexpr int NoLine = -1;

// The listing as the range driver made it runs upward in address: a line holds the addresses
// from its own up to the next line's, and the last line those up to where the loaded bytes
// end, since its item reaches there.
uint32_t EndOfLine(int index) {
  if (index + 1 < ListingCount()) return LineAddress(ListingLine(index + 1));
  const int32_t start = LineAddress(ListingLine(index));
  return static_cast<uint32_t>(std::max(start + 1, LoadEnd));
}

int LineHolding(uint32_t address) {
  for (int index = 0; index < ListingCount(); ++index) {
    if (address >= LineAddress(ListingLine(index)) && address < EndOfLine(index)) return index;
  }
  return NoLine;
}

// The selected line's address, in the hexadecimal the listing shows.
std::string SelectedAddressText() {
  const int selected = ListingSelected();
  if (selected < 0) return "";
  char text[8];
  std::snprintf(text, sizeof text, "$%04X", LineAddress(ListingLine(selected)));
  return text;
}

char AsciiLower(char character) {
  return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a')
                                              : character;
}

bool HoldsIgnoringCase(std::string_view line, std::string_view text) {
  const auto same = [](char left, char right) { return AsciiLower(left) == AsciiLower(right); };
  return std::search(line.begin(), line.end(), text.begin(), text.end(), same) != line.end();
}

// Looks from the line after the selected one to the end, then from the top; the selected line
// itself comes last, so a text found only there selects it again.
void SelectNextLineHolding(std::string_view text) {
  const int count = ListingCount();
  const int first = ListingSelected() + 1;
  for (int step = 0; step < count; ++step) {
    const int index = (first + step) % count;
    if (HoldsIgnoringCase(ListingLine(index), text)) return ListingSelectCentred(index);
  }
  ShowMessage("Find", "Not found!");
}

}  // namespace

void GoToAddress() {
  const std::string answer = InputBox("Go to address", "Go to($-hex/dec):", SelectedAddressText());
  if (answer.empty()) return;
  const Read<AddressValue> address = ReadBoxAddress(answer);
  if (!address) return ShowMessage("Address", address.error());
  const int line = address->above16Bits ? NoLine : LineHolding(address->wrapped);
  if (line == NoLine) return ShowMessage("Address", "Not in the listing!");
  ListingSelectCentred(line);
}

void FindText() {
  const std::string answer = InputBox("Find", "Find text:", LastFindText);
  if (answer.empty()) return;
  LastFindText = answer;
  SelectNextLineHolding(LastFindText);
}

void FindNext() {
  if (LastFindText.empty()) return FindText();
  SelectNextLineHolding(LastFindText);
}
