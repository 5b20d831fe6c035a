#pragma once

// The IMAGE row as both ways of storing a patient picture insert it.

#include "platform/ibpp/ibpp.h"

#include <string>

namespace clyrdb {

// The next IMAGENUM, from IMAGENUM_GEN.
int NextImageNumber(IBPP::Statement& st);
// Sets the six values of the prepared "insert into image values(...)" and
// executes it: number, compressed flag, data, description (null when
// empty), title, patient.
void InsertImageRow(IBPP::Statement& st, int imageNumber, bool compressed, IBPP::Blob& blob,
                    const std::string& description, const std::string& title, int patnum);
std::string InsertImageFailedText(const std::string& title);

} // namespace clyrdb
