// Copy from a definition list: not built yet.

#include "database/fbcopy/FBCopy.h"

#include <stdexcept>

namespace fbcopy {

// Run calls this for C and X inside its try block, so the logic_error lands in the catch-all
// handler: the run returns RunOtherError, after RollBackRun and EnableTriggers have still been
// called.
void FBCopy::ReadDefinitions(bool) {
    throw std::logic_error("not built yet");
}

int FBCopy::PrimaryKeyColumns(const std::string&, std::string&, std::ostringstream&) {
    throw std::logic_error("not built yet");
}

std::string FBCopy::BuildUpdateStatement(const std::string&, const std::string&,
                                         std::set<std::string>&) {
    throw std::logic_error("not built yet");
}

std::vector<std::string> SplitList(const std::string&, char) {
    throw std::logic_error("not built yet");
}

} // namespace fbcopy
