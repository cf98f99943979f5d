#include "engine/decoder_state.h"

#include "engine/line_emission.h"

std::array<uint8_t, 65536> MemoryImage{};
std::array<uint8_t, 65536> MarkMap{};

uint16_t Pc = 0;
uint16_t LineStart = 0;
uint8_t IndexMode = IndexNone;
uint8_t Displacement = 0;
std::string ByteTrail;
bool PcWrapped = false;

void ClearMarks() { MarkMap.fill(MarkCode); }

void ResetDecoderState() {
  Pc = 0;
  LineStart = 0;
  IndexMode = IndexNone;
  Displacement = 0;
  ByteTrail.clear();
  PcWrapped = false;
}

uint8_t FetchByte() {
  const uint8_t byte = MemoryImage[Pc];
  if (++Pc == 0) PcWrapped = true;
  ByteTrail += ByteTrailEntry(byte);
  return byte;
}

uint16_t FetchWord() {
  const uint8_t low = FetchByte();
  const uint8_t high = FetchByte();
  return static_cast<uint16_t>(low | high << 8);
}

void FetchDisplacement() { Displacement = FetchByte(); }

int SignExtend(uint8_t byte) { return static_cast<int8_t>(byte); }
