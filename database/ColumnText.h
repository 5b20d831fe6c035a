#pragma once

// Text typed by a user goes into a column of limited length: what does not
// fit is cut at the column's length (in characters) instead of failing the
// whole write.

#include "platform/ibpp/ibpp.h"

#include <string>

namespace clyrdb {

inline void SetColumnText(IBPP::Statement& st, int param, const std::string& text) {
    const int length = st->ParameterLength(param);
    if (length > 0 && text.size() > static_cast<std::size_t>(length))
        st->Set(param, text.substr(0, static_cast<std::size_t>(length)));
    else
        st->Set(param, text);
}

} // namespace clyrdb
