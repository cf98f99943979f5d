// Writes the opcode pages as C++ constant data (opcode_tables.cpp in the build folder): every
// row the decoder looks up, made from the pages' descriptions while the program is built.
#include <cstdio>
#include <string>

#include "engine/opcode_pages.h"

namespace {

// One table of the generated source: the C++ name it is written under, and the page description
// and prefix mode that fill its rows.
struct RowToWrite {
  const char* name;
  DescribeOpcode describe;
  IndexPrefix mode;
};

// Seven tables: the main and CB pages in plain, IX and IY forms, and the ED page in its plain form
// only. The output refers to them by name, so their order here sets only their order in the file.
constexpr RowToWrite Rows[] = {
    {"MainPlain", DescribeMainPage, IndexNone}, {"MainIX", DescribeMainPage, IndexIX},
    {"MainIY", DescribeMainPage, IndexIY},      {"CBPlain", DescribeCBPage, IndexNone},
    {"CBIX", DescribeCBPage, IndexIX},          {"CBIY", DescribeCBPage, IndexIY},
    {"EDPlain", DescribeEDPage, IndexNone},
};

// Casts any enum to its underlying number, so that the generated source can cast it back by the
// enum's name.
int Number(auto value) { return static_cast<int>(value); }

// The template's text is written as decimal character codes, so non-printing slot characters need
// no escaping in the generated source.
std::string TemplateInitializer(const ItemTemplate& text) {
  std::string characters;
  for (char character : text.text) {
    characters += std::to_string(static_cast<unsigned char>(character)) + ",";
  }
  // snprintf truncates rather than overflowing head if the fixed fields ever need more than 160
  // characters.
  char head[160];
  std::snprintf(head, sizeof head, "{%d,%s,%d,SlotOperand(%d),%d,%d,{", text.textLength,
                text.hasDisplacement ? "true" : "false", text.displacementAt,
                Number(text.fetchedOperand), text.fetchedAt, text.operandBytes);
  return head + characters + "}}";
}

// Each operand is written as its kind and value, followed by the flow kind and the conditional and
// indirect flags.
std::string OperationInitializer(const Operation& operation) {
  std::string operands;
  for (const OperandInfo& operand : operation.operands) {
    operands += "{OperandKind(" + std::to_string(Number(operand.kind)) + ")," +
                std::to_string(operand.value) + "},";
  }
  return "{Mnemonic(" + std::to_string(Number(operation.mnemonic)) + "),{{" + operands +
         "}},FlowKind(" + std::to_string(Number(operation.flow)) + ")," +
         (operation.conditional ? "true," : "false,") + (operation.indirect ? "true}" : "false}");
}

void WriteRow(std::FILE* out, const RowToWrite& row) {
  std::fprintf(out, "constexpr OpcodeRow %s = {{\n", row.name);
  // MakeOpcodeRow runs the description with the row's mode; only the results reach the output, so
  // the built program never runs the descriptions.
  const OpcodeRow entries = MakeOpcodeRow(row.describe, row.mode);
  for (const OpcodeEntry& entry : entries) {
    std::fprintf(out, "{%s,%s},\n", TemplateInitializer(entry.text).c_str(),
                 OperationInitializer(entry.operation).c_str());
  }
  std::fprintf(out, "}};\n\n");
}

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 means wrong use, 1 means the output file could not be opened or closed.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out,
               "// Made by make_opcode_tables from the opcode pages' descriptions.\n"
               "#include \"engine/opcode_pages.h\"\n\nnamespace {\n\n");
  // Every row is written before AllPages, which takes their addresses.
  for (const RowToWrite& row : Rows) WriteRow(out, row);
  // The main and CB pages each get four entries, the first two both the plain row; the ED page has
  // one.
  std::fprintf(out,
               "constexpr OpcodePages AllPages = {\n"
               "    {&MainPlain, &MainPlain, &MainIX, &MainIY},\n"
               "    {&CBPlain, &CBPlain, &CBIX, &CBIY},\n"
               "    &EDPlain,\n};\n\n}  // namespace\n\n"
               "const OpcodePages& Pages() { return AllPages; }\n");
  // fclose is checked because buffered writes can fail only at close, which would leave a
  // truncated table.
  return std::fclose(out) == 0 ? 0 : 1;
}
