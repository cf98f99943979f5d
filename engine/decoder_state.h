// The state the whole disassembler works on: the 64 KiB memory image, the mark of every address,
// and the decoder's registers. Every decoder reads memory through the fetches declared here.
#pragma once

#include <array>
#include <cstdint>

enum Mark : uint8_t { MarkCode = 0, MarkByte = 1, MarkWord = 2 };
enum IndexModeValue : uint8_t { IndexNone = 0, IndexIX = 2, IndexIY = 3 };

extern std::array<uint8_t, 65536> MemoryImage;
extern std::array<uint8_t, 65536> MarkMap;

extern uint16_t Pc;             // address of the next byte to fetch; wraps from $FFFF to $0000
extern uint16_t LineStart;      // address of the first byte of the item being decoded
extern uint8_t IndexMode;       // IndexNone, or IndexIX / IndexIY after a DD / FD prefix
extern uint8_t Displacement;    // the last index displacement, as fetched
extern bool PcWrapped;          // a fetch of this run went past $FFFF

// The bytes fetched since the last line. They stand in memory from LineStart on, so the line
// shows them from there; only their number is kept (a prefix chain can hold all of memory).
struct FetchedBytes {
  uint32_t count = 0;
  bool empty() const { return count == 0; }
  void clear() { count = 0; }
};
extern FetchedBytes ByteTrail;

void ClearMarks();
void ResetDecoderState();

// Fetching is in every item's path, so these are inline.
inline uint8_t FetchByte() {
  const uint8_t byte = MemoryImage[Pc];
  if (++Pc == 0) PcWrapped = true;
  ++ByteTrail.count;
  return byte;
}

inline uint16_t FetchWord() {
  const uint8_t low = FetchByte();
  const uint8_t high = FetchByte();
  return static_cast<uint16_t>(low | high << 8);
}

inline void FetchDisplacement() { Displacement = FetchByte(); }
inline int SignExtend(uint8_t byte) { return static_cast<int8_t>(byte); }
