/*
 * Decodes one Z80 item at a time from a memory image with per-byte marks, and turns it into a
 * listing line. DecodeAt builds a fresh ItemReader, whose FetchByte is the only way bytes are
 * taken: it moves a 16-bit pc_ and counts every byte, so the count becomes the item's length.
 * DecodeFromPrefixes checks marks and DD/FD prefixes, then MainPage splits the opcode into its
 * x/y/z/p/q fields and hands off to the CB and ED pages, which may fetch more bytes. ListingLine
 * formats an address, a Decoded item and a Layout. RunLister repeats decode-and-format from a
 * start address, moving on by each item's length.
 */
#include "fuzz/reference_decoder.h"

#include <cstddef>
#include <utility>

namespace reference {
namespace {

// The register chosen by the last DD or FD prefix; None keeps the HL forms.
enum class Index { None, IX, IY };

// Digits are written from the right, four bits per place, so bits above the requested width are
// dropped: Hex(0x1A3, 2) gives "A3".
std::string Hex(unsigned value, int digits) {
  std::string text(static_cast<std::size_t>(digits), '0');
  for (int place = digits - 1; place >= 0; --place, value >>= 4) {
    text[static_cast<std::size_t>(place)] = "0123456789ABCDEF"[value & 15];
  }
  return text;
}

std::string HexByte(unsigned value) { return "$" + Hex(value & 0xFF, 2); }
std::string HexWord(unsigned value) { return "$" + Hex(value & 0xFFFF, 4); }

// The reader of one item: where the next byte comes from, how many have been taken, and what
// the prefixes and the displacement left.
class ItemReader {
 public:
  ItemReader(const Memory& memory, uint16_t address) : memory_(memory), pc_(address) {}

  // The text is decoded before the braces are built, so fetched_ already counts every byte the
  // item took, prefixes included.
  Decoded Decode() {
    std::string text = DecodeFromPrefixes();
    return {std::move(text), fetched_};
  }

 private:
  // pc_ is 16 bits, so a fetch past $FFFF continues at $0000 while fetched_ keeps growing.
  uint8_t FetchByte() {
    ++fetched_;
    return memory_.bytes[pc_++];
  }
  unsigned FetchWord() {
    const unsigned low = FetchByte();
    return low | FetchByte() << 8;
  }
  // Register(6) and DisplacementText read displacement_, so callers must fetch it before they
  // build that operand.
  void FetchDisplacement() { displacement_ = FetchByte(); }

  // DD and FD choose the index register for what follows, the last one wins. The mark of the
  // byte behind a prefix decides again whether code or data follows. A chain of prefixes that
  // fills the whole of memory reads as NOP, which is what prefixes without an opcode do.
  std::string DecodeFromPrefixes() {
    for (;;) {
      // The mark is read before the fetch, so it belongs to the byte about to be taken.
      const uint8_t mark = memory_.marks[pc_];
      const uint8_t byte = FetchByte();
      // Data marks win even after prefixes, and the prefixes stay in the length: DD followed by a
      // byte marked 1 gives "DEFB ..." of length 2.
      if (mark == 1) return ByteData(byte);
      // The word's second byte is taken whatever its own mark.
      if (mark == 2) return "DEFW " + HexWord(byte | FetchByte() << 8);
      if (byte != 0xDD && byte != 0xFD) return MainPage(byte);
      index_ = byte == 0xDD ? Index::IX : Index::IY;
      // Reached only after 65536 prefix bytes in a row.
      if (fetched_ == 0x10000) return "NOP";
    }
  }

  // Bytes from 32 to 127 are also shown as a character: $41 gives "DEFB $41;A".
  static std::string ByteData(uint8_t byte) {
    std::string text = "DEFB " + HexByte(byte);
    if (byte >= 32 && byte <= 127) {
      text += ';';
      text += static_cast<char>(byte);
    }
    return text;
  }

  bool Indexed() const { return index_ != Index::None; }

  std::string HLPair() const {
    switch (index_) {
      case Index::None: return "HL";
      case Index::IX: return "IX";
      case Index::IY: return "IY";
    }
    return "";
  }

  // Non-negative values are shown in hex, negative ones in decimal: $05 gives "+$05" and $FE gives
  // "-2".
  std::string DisplacementText() const {
    const int value = static_cast<int8_t>(displacement_);
    if (value >= 0) return "+" + HexByte(displacement_);
    return "-" + std::to_string(-value);
  }

  // With a prefix, 4 and 5 become the index halves and 6 becomes the indexed memory operand, using
  // the displacement already fetched.
  std::string Register(int index) const {
    if (Indexed() && index == 4) return index_ == Index::IX ? "IXH" : "IYH";
    if (Indexed() && index == 5) return index_ == Index::IX ? "IXL" : "IYL";
    if (Indexed() && index == 6) return "(" + HLPair() + DisplacementText() + ")";
    return PlainRegister(index);
  }

  static std::string PlainRegister(int index) {
    static const char* const names[] = {"B", "C", "D", "E", "H", "L", "(HL)", "A"};
    return names[index];
  }

  // p = 2 follows the prefix, so DD 21 nn reads as "LD IX,$nnnn".
  std::string RegisterPair(int p) const {
    static const char* const names[] = {"BC", "DE", "", "SP"};
    return p == 2 ? HLPair() : names[p];
  }

  // PUSH and POP name AF where the other pair groups name SP.
  std::string StackPair(int p) const { return p == 3 ? "AF" : RegisterPair(p); }

  static std::string Condition(int index) {
    static const char* const names[] = {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};
    return names[index];
  }

  static std::string Alu(int index) {
    static const char* const names[] = {"ADD ", "ADC ", "SUB ", "SBC ",
                                        "AND ", "XOR ", "OR ",  "CP "};
    return names[index];
  }

  // ADD, ADC and SBC name the accumulator; the others take the operand alone.
  static bool AluNamesAccumulator(int y) { return y == 0 || y == 1 || y == 3; }

  // The offset counts from the address behind the offset byte: JR at $8000 with $FE leaves pc_ at
  // $8002, and the target is $8000. HexWord wraps the sum to 16 bits.
  std::string RelativeTarget() {
    const int offset = static_cast<int8_t>(FetchByte());
    return HexWord(pc_ + offset);
  }

  std::string MainPage(uint8_t opcode) {
    // Example: 3E is x=0, y=7, z=6, so MainPageX0 case 6 gives "LD A,$nn".
    const int x = opcode >> 6, y = opcode >> 3 & 7, z = opcode & 7, p = y >> 1, q = y & 1;
    switch (x) {
      case 0: return MainPageX0(y, z, p, q);
      case 1: return MainPageLoad(y, z);
      case 2:
        // DD 86 d reads as "ADD A,(IX+d)". Register z alone never fetches, so the displacement is
        // taken here first.
        if (z == 6 && Indexed()) FetchDisplacement();
        if (AluNamesAccumulator(y)) return Alu(y) + "A," + Register(z);
        return Alu(y) + " " + Register(z);
      default: return MainPageX3(y, z, p, q);
    }
  }

  std::string MainPageX0(int y, int z, int p, int q) {
    switch (z) {
      case 0:
        switch (y) {
          case 0: return "NOP";
          case 1: return "EX AF,AF'";
          case 2: return "DJNZ " + RelativeTarget();
          case 3: return "JR " + RelativeTarget();
          default: {
            const std::string condition = Condition(y - 4);
            return "JR " + condition + "," + RelativeTarget();
          }
        }
      case 1:
        if (q == 0) {
          const std::string pair = RegisterPair(p);
          return "LD " + pair + "," + HexWord(FetchWord());
        }
        return "ADD " + HLPair() + "," + RegisterPair(p);
      case 2:
        switch (y) {
          case 0: return "LD (BC),A";
          case 1: return "LD A,(BC)";
          case 2: return "LD (DE),A";
          case 3: return "LD A,(DE)";
          case 4: return "LD  (" + HexWord(FetchWord()) + ")," + HLPair();
          case 5: return "LD " + HLPair() + ",(" + HexWord(FetchWord()) + ")";
          case 6: return "LD  (" + HexWord(FetchWord()) + "),A";
          default: return "LD  A,(" + HexWord(FetchWord()) + ")";
        }
      case 3: return (q == 0 ? "INC " : "DEC ") + RegisterPair(p);
      case 4:
        if (y == 6 && Indexed()) FetchDisplacement();
        return "INC " + Register(y);
      case 5:
        if (y == 6 && Indexed()) FetchDisplacement();
        return "DEC " + Register(y);
      case 6: {
        // In DD 36 d n the displacement comes before the immediate value, so it is fetched before
        // FetchByte reads the value.
        if (y == 6 && Indexed()) FetchDisplacement();
        const std::string target = Register(y);
        return "LD " + target + "," + HexByte(FetchByte());
      }
      default: {
        static const char* const names[] = {"RLCA", "RRCA", "RLA", "RRA",
                                            "DAA",  "CPL",  "SCF", "CCF"};
        return names[y];
      }
    }
  }

  std::string MainPageLoad(int y, int z) {
    // 76 stays HALT even after a prefix, because this check comes before the indexed cases.
    if (y == 6 && z == 6) return "HALT";
    // With the indexed operand, the other register stays plain: DD 66 05 gives "LD H,(IX+$05)",
    // not IXH.
    if (z == 6 && Indexed()) {
      FetchDisplacement();
      return "LD " + PlainRegister(y) + "," + Register(6);
    }
    if (y == 6 && Indexed()) {
      FetchDisplacement();
      return "LD " + Register(6) + "," + PlainRegister(z);
    }
    return "LD " + Register(y) + "," + Register(z);
  }

  std::string MainPageX3(int y, int z, int p, int q) {
    switch (z) {
      case 0: return "RET " + Condition(y);
      case 1:
        if (q == 0) return "POP " + StackPair(p);
        // With q = 1 the row is chosen by y: 1 RET, 3 EXX, 5 JP (HL), 7 LD SP,HL, each taking the
        // index pair where it names HL.
        switch (y) {
          case 1: return "RET";
          case 3: return "EXX";
          case 5: return "JP (" + HLPair() + ")";
          default: return "LD SP," + HLPair();
        }
      case 2: return "JP " + Condition(y) + "," + HexWord(FetchWord());
      case 3:
        switch (y) {
          case 0: return "JP " + HexWord(FetchWord());
          case 1: return CBPage();
          case 2: return "OUT (" + HexByte(FetchByte()) + "),A";
          case 3: return "IN A,(" + HexByte(FetchByte()) + ")";
          case 4: return "EX (SP)," + HLPair();
          case 5: return "EX DE,HL";
          case 6: return "DI";
          default: return "EI";
        }
      case 4: return "CALL " + Condition(y) + "," + HexWord(FetchWord());
      case 5:
        if (q == 0) return "PUSH " + StackPair(p);
        // DD and FD (y = 3 and 7) never get here: they are prefixes.
        if (y == 1) return "CALL " + HexWord(FetchWord());
        // Only y = 5 is left here, which is opcode ED.
        return EDPage();
      case 6: {
        const std::string operand = HexByte(FetchByte());
        return Alu(y) + (AluNamesAccumulator(y) ? "A," : "") + operand;
      }
      // FF has y = 7, so it gives "RST $38".
      default: return "RST " + HexByte(y * 8);
    }
  }

  // After DD or FD the displacement comes before the opcode: DD CB d op. The indexed forms
  // other than BIT also name the register that gets a copy of the result, behind a blank.
  std::string CBPage() {
    // DD CB 05 00: the displacement $05 is taken before the opcode 00.
    if (Indexed()) FetchDisplacement();
    const uint8_t opcode = FetchByte();
    const int x = opcode >> 6, y = opcode >> 3 & 7, z = opcode & 7;
    // DD CB 05 06 gives "RLC (IX+$05)", and DD CB 05 00 gives "RLC (IX+$05) B".
    const std::string operand =
        Indexed() && z != 6 ? Register(6) + " " + PlainRegister(z) : Register(z);
    const std::string bit = std::to_string(y);
    switch (x) {
      case 0: {
        static const char* const names[] = {"RLC", "RRC", "RL",  "RR",
                                            "SLA", "SRA", "SLL", "SRL"};
        return names[y] + (" " + operand);
      }
      // BIT always names the indexed operand when prefixed, whatever z is, and never a copy
      // register.
      case 1: return "BIT " + bit + "," + Register(Indexed() ? 6 : z);
      case 2: return "RES " + bit + "," + operand;
      default: return "SET " + bit + "," + operand;
    }
  }

  // No index prefix reaches into this page; opcodes without a meaning of their own are NOP.
  std::string EDPage() {
    // Clearing the index makes Register and RegisterPair give plain names on this page. A DD or FD
    // before ED still counts in the length.
    index_ = Index::None;
    const uint8_t opcode = FetchByte();
    const int x = opcode >> 6, y = opcode >> 3 & 7, z = opcode & 7, p = y >> 1, q = y & 1;
    if (x == 1) return EDPageX1(y, z, p, q);
    if (x == 2 && y >= 4 && z <= 3) {
      static const char* const names[4][4] = {{"LDI", "LDD", "LDIR", "LDDR"},
                                              {"CPI", "CPD", "CPIR", "CPDR"},
                                              {"INI", "IND", "INIR", "INDR"},
                                              {"OUTI", "OUTD", "OUTIR", "OUTDR"}};
      // ED B0 is x=2, y=6, z=0, which picks names[0][2], "LDIR".
      return names[z][y - 4];
    }
    return "NOP";
  }

  std::string EDPageX1(int y, int z, int p, int q) {
    switch (z) {
      case 0: return y == 6 ? "IN,(C);????????????????" : "IN " + Register(y) + ",(C)";
      case 1: return y == 6 ? "OUT (C),0;?????????????????" : "OUT (C)," + Register(y);
      case 2: return (q == 0 ? "SBC HL," : "ADC HL,") + RegisterPair(p);
      case 3: {
        const std::string address = HexWord(FetchWord());
        if (q == 0) return "LD (" + address + ")," + RegisterPair(p);
        return "LD " + RegisterPair(p) + ",(" + address + ")";
      }
      case 4: return "NEG";
      case 5: return y == 1 ? "RETI" : "RETN";
      case 6: {
        // y & 3 folds y = 4 to 7 onto 0 to 3: ED 56 (y=2) and ED 76 (y=6) both give "IM 1".
        static const char* const modes[] = {"0", "0", "1", "2"};
        return std::string("IM ") + modes[y & 3];
      }
      default: {
        static const char* const names[] = {"LD I,A", "LD R,A", "LD A,I", "LD A,R",
                                            "RRD",    "RLD",    "NOP",    "NOP"};
        return names[y];
      }
    }
  }

  const Memory& memory_;
  uint16_t pc_;
  uint32_t fetched_ = 0;
  Index index_ = Index::None;
  uint8_t displacement_ = 0;
};

}  // namespace

Decoded DecodeAt(const Memory& memory, uint16_t address) {
  // A fresh reader per item means the index, displacement and byte count never carry from one item
  // to the next.
  return ItemReader(memory, address).Decode();
}

namespace {

// Each byte as two digits and a blank: "01 34 12 ".
void AppendBytes(std::string& line, const Memory& memory, uint16_t address, uint32_t count) {
  for (uint32_t offset = 0; offset < count; ++offset) {
    // The 16-bit cast wraps, so the bytes of an item crossing $FFFF are shown from $0000 on.
    line += Hex(memory.bytes[static_cast<uint16_t>(address + offset)], 2);
    line += ' ';
  }
}

}  // namespace

std::string ListingLine(const Memory& memory, uint16_t address, const Decoded& item,
                        Layout layout) {
  std::string line;
  line.reserve(32 + item.text.size() + 3 * std::size_t{item.length});
  line += Hex(address, 4);
  line += ' ';
  // The address and its blank take columns 0 to 4 and the field takes 12 more, so the two blanks
  // behind it fall at columns 17 and 18.
  if (layout == Layout::BytesAfterAddress) {
    // A field of twelve columns: the bytes right-aligned, or the first four of a longer item.
    const uint32_t shown = item.length < 4 ? item.length : 4;
    // A 2-byte item gets six blanks, then "3E 12 ". Items of four or more bytes fill the field
    // with no padding.
    line.append(12 - 3 * shown, ' ');
    AppendBytes(line, memory, address, shown);
    line += "  ";
  }
  line += item.text;
  // This layout shows every byte of the item, not just the first four.
  if (layout == Layout::BytesAsComments) {
    line += " ; ";
    AppendBytes(line, memory, address, item.length);
  }
  return line;
}

std::string RunLister::NextLine() {
  const uint16_t address = next_;
  const Decoded item = DecodeAt(memory_, address);
  // next_ wraps: an item at $FFFE of length 3 leaves next_ at $0001.
  next_ = static_cast<uint16_t>(address + item.length);
  // The sum is computed wider than 16 bits, so that example gives $10001 and sets crossedTop_,
  // which ends the run through Done.
  crossedTop_ = address + item.length > 0xFFFF;
  return ListingLine(memory_, address, item, layout_);
}

}  // namespace reference
