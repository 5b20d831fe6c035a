#pragma once

// The program's version block and its reader.
//
// On Windows the product name, version and legal notice were a resource of
// the program file. Here the block is compiled into the program from the
// build's project version: TVersionBlock holds the same entries, looked up
// with the same sub-block paths ("\VarFileInfo\Translation",
// "\StringFileInfo\040904e4\ProductVersion"), keys compared without regard
// to case.

#include "platform/win/WinTypes.h"

#include <map>
#include <string>

namespace calyra {

struct TVersionBlock {
    // Code page 0x04E4 in the low word, language 0x0409 in the high word:
    // printed with "%08lx" it is the string table's key "040904e4".
    DWORD Translation = 0;
    // The most significant product-version number: major version in the
    // high word, minor in the low word.
    DWORD ProductVersionMS = 0;
    // String-table entries by their full sub-block path.
    std::map<std::string, std::string> Strings;
};

// The program's own version block.
const TVersionBlock& ProgramVersionBlock();

// The string entry or translation at `subBlock` (case ignored); false
// when the block has none.
bool VerQueryValue(const TVersionBlock& block, const std::string& subBlock, std::string& value);
bool VerQueryTranslation(const TVersionBlock& block, DWORD& translation);

} // namespace calyra

// Reads the product name, version and legal notice from a version block
// (the program's when none is given). Each getter is false when the block
// or the entry is missing.
class ProjectRCVersion {
public:
    explicit ProjectRCVersion(const calyra::TVersionBlock* block = &calyra::ProgramVersionBlock());

    bool GetProductName(std::string& text) const { return Query("ProductName", text); }
    bool GetProductVersion(std::string& text) const { return Query("ProductVersion", text); }
    bool GetLegalNotice(std::string& text) const { return Query("LegalCopyright", text); }

private:
    bool Query(const char* entry, std::string& text) const;

    const calyra::TVersionBlock* Block = nullptr;
    DWORD Translation = 0;
};
