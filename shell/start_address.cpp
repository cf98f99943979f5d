#include <string>

#include "platform/platform.h"
#include "shell/shell.h"
#include "workspace/value_text.h"

void EnterStartAddress(Desktop& desktop) {
  int32_t& start = desktop.session.start;
  const std::string answer =
      InputBox("Start Address", "Start from($-hex/dec):", std::to_string(start));
  if (answer.empty()) return;
  const int32_t value = ParseStartAddress(answer);
  if (value != -1) start = value;
}

// Any value the 32-bit arithmetic gives is kept, above 65535 and negative ones too: loading
// stores nothing outside memory, and Disassemble lists nothing from such a start.
int32_t ParseStartAddress(std::string_view text) {
  const Read<AddressValue> value = ReadBoxAddress(text);
  if (!value) {
    ShowMessage("Address", value.error());
    return -1;
  }
  return static_cast<int32_t>(value->wrapped);
}
