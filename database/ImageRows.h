#pragma once

// The IMAGE row as both ways of storing a patient picture insert it.

#include "database/Transactions.h"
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

// A patient picture being stored: its transaction, the statement prepared
// for its IMAGE row, its blob and the row's new number.
struct ImageWrite {
    BlobWrite work;
    int imageNumber = 0;
};

// Starts storing the picture titled `title`: false when no transaction
// starts, false after the insert-failed box when the row's number or its
// statement fails.
bool StartImageWrite(const IBPP::Database& db, const std::string& title, ImageWrite& write);

// Copies `file` into the blob, inserts the row and commits; false after
// the insert-failed box when any of it fails.
bool FinishImageWrite(ImageWrite& write, const std::string& file, bool compressed,
                      const std::string& description, const std::string& title, int patnum);

} // namespace clyrdb
