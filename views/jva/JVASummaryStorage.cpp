// Storing the JVA summary in the database. Until the summary has a store of
// its own it opens nothing and commits and reverts as every summary does.

#include "views/jva/JVASummaryDocument.h"

bool TJVASummaryDocument::Open(int /*mode*/, const char* /*path*/) {
    return false;
}

bool TJVASummaryDocument::Commit(bool force) {
    return TSummaryDocument::Commit(force);
}

bool TJVASummaryDocument::Revert(bool clear) {
    return TSummaryDocument::Revert(clear);
}
