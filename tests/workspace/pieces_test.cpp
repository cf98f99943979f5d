// Files that load in several pieces apart: names and labels reach from one piece into another,
// each name is defined once, with the piece that holds it, and a trace keeps what it found in
// every piece.
#include <string>

#include "tests/common/assemblers.h"
#include "tests/formats/formats_fixture.h"
#include "tests/workspace/workspace_fixture.h"

namespace {

constexpr int HexPattern = 6;

// Two pieces, each calling into the other; the last item of each names an address.
const std::vector<uint8_t> BytesA = {0xCD, 0x00, 0x90,   // 8000 CALL $9000
                                     0x18, 0xFB,         // 8003 JR $8000
                                     0xC3, 0x02, 0x90};  // 8005 JP $9002
const std::vector<uint8_t> BytesB = {0x3E, 0x01,         // 9000 LD A,$01
                                     0xCD, 0x00, 0x80,   // 9002 CALL $8000
                                     0x18, 0xF9};        // 9005 JR $9000
const std::string PieceA = HexRecord(0, 0x8000, BytesA);
const std::string PieceB = HexRecord(0, 0x9000, BytesB);
const std::string EndRecord = HexRecord(1, 0, {});

struct Piece {
  uint16_t address;
  std::vector<uint8_t> bytes;
};

// What each assembler makes of the pieces' source: pasmo fills the room between them with
// zeros, z80asm puts them one after the other.
std::vector<uint8_t> Assembled(const std::vector<Piece>& pieces, bool filled) {
  std::vector<uint8_t> bytes;
  for (const Piece& piece : pieces) {
    if (filled) bytes.resize(piece.address - pieces.front().address, 0);
    bytes.insert(bytes.end(), piece.bytes.begin(), piece.bytes.end());
  }
  return bytes;
}

class PiecesTest : public WorkspaceTest {
 protected:
  void Import(const std::string& hex) {
    ScriptAnswer(File("pieces.hex", hex).string(), HexPattern);
    ImportImage(desktop);
    ASSERT_EQ(Headless().messages, (Messages{{"Import file", "Read as hex: the format chosen."}}));
  }

  std::string Exported(const std::string& name) {
    ScriptAnswer((folder / name).string());
    ExportSourceFile(desktop);
    return ReadWholeFile(folder / (name + ".asm"));
  }

  // Both assemblers take the source and give each piece's bytes at its address.
  void ExpectAssemblesBack(const std::string& source, const std::vector<Piece>& pieces) {
    const fs::path path = File("back.asm", source);
    for (const std::string& assembler : AssemblerNames()) {
      const Assembly assembly = Assemble(assembler, path, folder);
      ASSERT_TRUE(assembly.succeeded) << assembler << ": " << assembly.messages << source;
      EXPECT_TRUE(assembly.bytes == Assembled(pieces, assembler == "pasmo")) << assembler;
    }
  }
};

TEST_F(PiecesTest, AJumpOrCallIntoAnotherPieceIsLabelledInTheListingAndTheExport) {
  session.format = FormatNoBytes;
  Import(PieceA + PieceB + EndRecord);
  TraceListing(desktop);
  EXPECT_EQ(ListingLines(), (std::vector<std::string>{
                                "L8000:", "8000 CALL L9000", "8003 JR L8000", "8005 JP L9002",
                                "L9000:", "9000 LD A,$01", "L9002:", "9002 CALL L8000",
                                "9005 JR L9000"}));
  const std::string source = Exported("traced");
  EXPECT_EQ(source,
            "        ORG $8000\r\nL8000:\r\n        CALL L9000\r\n        JR L8000\r\n"
            "        JP L9002\r\n"
            "        ORG $9000\r\nL9000:\r\n        LD A,$01\r\nL9002:\r\n        CALL L8000\r\n"
            "        JR L9000\r\n");
  ExpectAssemblesBack(source, {{0x8000, BytesA}, {0x9000, BytesB}});
  session.whereFromComments = true;
  const std::string commented = Exported("commented");
  EXPECT_NE(commented.find("L9000:                          ; from L8000, L9002+3\r\n"),
            std::string::npos)
      << commented;
}

// A name where no statement starts is an EQU below the ORG of the piece that holds it, or of the
// first piece when none does: the addresses right below and right behind each piece, up to the
// top of memory.
TEST_F(PiecesTest, EachNameIsDefinedOnceWithThePieceThatHoldsItsAddress) {
  const std::vector<uint8_t> bytesTop = {0xCD, 0x00, 0x80};  // FFFD CALL $8000
  Import(PieceA + PieceB + HexRecord(0, 0xFFFD, bytesTop) + EndRecord);
  session.labels = {{0x0000, {"zero"}},   {0x7FFF, {"below"}}, {0x8007, {"inJump"}},
                    {0x8008, {"behindA"}}, {0x8FFF, {"belowB"}}, {0x9002, {"back"}},
                    {0x9006, {"inJr"}},    {0x9007, {"behindB"}}, {0xFFFF, {"top"}}};
  const std::string source = Exported("named");
  EXPECT_EQ(source,
            "        ORG $8000\r\n"
            "zero:   EQU $0000\r\n"
            "below:  EQU $7FFF\r\n"
            "inJump: EQU $8007\r\n"
            "behindA: EQU $8008\r\n"
            "belowB: EQU $8FFF\r\n"
            "behindB: EQU $9007\r\n"
            "L8000:\r\n        CALL L9000\r\n        JR L8000\r\n        JP back\r\n"
            "        ORG $9000\r\n"
            "inJr:   EQU $9006\r\n"
            "L9000:\r\n        LD A,$01\r\nback:\r\n        CALL L8000\r\n        JR L9000\r\n"
            "        ORG $FFFD\r\n"
            "top:    EQU $FFFF\r\n"
            "        CALL L8000\r\n");
  ExpectAssemblesBack(source, {{0x8000, BytesA}, {0x9000, BytesB}, {0xFFFD, bytesTop}});
  // The symbols exported are the names the source defines, from the bottom of memory to the top.
  SymbolTable symbols = session.labels;
  symbols[0x8000] = {"L8000"};
  symbols[0x9000] = {"L9000"};
  EXPECT_EQ(ExportedSymbols(session, Dialect::Pasmo), symbols);
}

// A text in each piece, each reached by a load: the trace keeps both as text.
TEST_F(PiecesTest, TheTraceKeepsTheTextsOfEveryPiece) {
  Import(HexRecord(0, 0x8000, {0x21, 0x04, 0x80, 0xC9, 'H', 'E', 'L', 'L', 'O', 0}) +
         HexRecord(0, 0x9000, {0x21, 0x04, 0x90, 0xC9, 'W', 'O', 'R', 'L', 'D', 0}) +
         HexRecord(1, 0, {}));
  TraceListing(desktop);
  const std::string source = Exported("texts");
  EXPECT_NE(source.find("DEFM \"HELLO\",$00"), std::string::npos) << source;
  EXPECT_NE(source.find("DEFM \"WORLD\",$00"), std::string::npos) << source;
}

}  // namespace
