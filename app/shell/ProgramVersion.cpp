/*
 * Builds the program's version block once and answers look-ups in it by full sub-block path.
 * ProjectRCVersion first takes the translation from its block, then prints that number into the
 * path of every entry it asks for, so the translation and the table name inside the stored keys
 * must agree. A failed look-up returns false and leaves the caller's output as it was.
 */
#include "app/shell/ProgramVersion.h"

#include <cstdio>
#include <strings.h>

namespace calyra {

namespace {

// strcasecmp gives 0 for texts that differ only in case, so "040904E4" and "040904e4" name the
// same table.
bool SameText(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

TVersionBlock MakeProgramVersionBlock() {
    TVersionBlock block;
    block.Translation = 0x040904E4;
    // The cast comes before the shift so that the shift is done on a DWORD. Version 3.7 gives
    // 0x00030007; the minor number must stay below 65536 or its upper bits would run into the
    // major number.
    block.ProductVersionMS = (static_cast<DWORD>(CALYRA_VERSION_MAJOR) << 16) | CALYRA_VERSION_MINOR;
    // These eight hex digits are Translation in printed form. If one changes, the other must too,
    // or ProjectRCVersion::Query builds paths that match no key.
    const std::string table = "\\StringFileInfo\\040904e4\\";
    block.Strings[table + "CompanyName"] = "Halvorstead";
    block.Strings[table + "FileDescription"] = "Calyra clinical diagnostic system";
    block.Strings[table + "ProductName"] = "Calyra";
    block.Strings[table + "ProductVersion"] = CALYRA_VERSION;
    block.Strings[table + "FileVersion"] = CALYRA_VERSION;
    block.Strings[table + "LegalCopyright"] = "Copyright \xA9 Halvorstead. All rights reserved.";
    return block;
}

} // namespace

const TVersionBlock& ProgramVersionBlock() {
    // Built on the first call and kept until the program ends, so callers may hold the reference
    // or a pointer to it.
    static const TVersionBlock block = MakeProgramVersionBlock();
    return block;
}

bool VerQueryValue(const TVersionBlock& block, const std::string& subBlock, std::string& value) {
    // The map orders its keys with regard to case, so its own find would miss a path in another
    // case; the entries are compared one by one instead.
    for (const auto& [key, text] : block.Strings) {
        if (SameText(key, subBlock)) {
            value = text;
            return true;
        }
    }
    return false;
}

bool VerQueryTranslation(const TVersionBlock& block, DWORD& translation) {
    // Zero is the default of TVersionBlock and stands for no translation.
    if (block.Translation == 0) {
        return false;
    }
    translation = block.Translation;
    return true;
}

} // namespace calyra

// Only the pointer is kept, so the block must outlive this reader. With a null block, or one whose
// translation is 0, Block stays null and every getter returns false.
ProjectRCVersion::ProjectRCVersion(const calyra::TVersionBlock* block) {
    // A block without a translation is of no use: it is dropped.
    if (block && calyra::VerQueryTranslation(*block, Translation)) {
        Block = block;
    }
}

bool ProjectRCVersion::Query(const char* entry, std::string& text) const {
    if (!Block) {
        return false;
    }
    char path[255];
    // For "ProductName" and translation 0x040904E4 this gives
    // "\StringFileInfo\040904e4\ProductName". The zero padding keeps the leading 0 that the key
    // has, and the cast makes the argument fit "%lx" whatever type DWORD is. A path of more than
    // 254 characters is cut to fit.
    std::snprintf(path, sizeof path, "\\StringFileInfo\\%08lx\\%s", static_cast<unsigned long>(Translation), entry);
    return calyra::VerQueryValue(*Block, path, text);
}
