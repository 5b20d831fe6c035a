#pragma once

// The steps that the export of patients and the transfer of patients
// between databases share: copying one patient's traces and images from a
// source database to a patient of the target, and merging notes. Both run
// with an ImportBatch open on the target, so that the whole run is one
// transaction there.

#include "platform/ibpp/ibpp.h"

#include <functional>
#include <string>

class FirebirdDatabase;

namespace calyra {

// How copying a patient's traces or images ended.
enum class TCopyEnd {
    Done,      // every row was handed to the target
    Cancelled, // the user pressed Cancel (traces only)
    Failed     // a database error ended the copy; the rows before it stay copied
};

// What one patient's copy did: how it ended, the number of traces that the
// target could not take (each is left out whole), and the database error's
// text when it failed.
struct TCopyResult {
    TCopyEnd end = TCopyEnd::Done;
    int tracesLeftOut = 0;
    std::string error;
};

// The source's queries for the numbers of one patient's traces and images,
// prepared once on the source's transaction for a whole run.
struct TPatientRowQueries {
    // Client-library failures throw IBPP::Exception.
    TPatientRowQueries(IBPP::Database db, IBPP::Transaction tr);

    IBPP::Statement traces;
    IBPP::Statement images;
};

// Copies every trace of the source patient `sourcePatient`, in trace-number
// order, to the target patient `patnum` with FirebirdDatabase::ImportTrace
// (each trace whole, with its analyses and reports, or not at all).
// `cancelled`, when given, is asked after each trace and stops the copy
// when it says so.
TCopyResult CopyPatientTraces(FirebirdDatabase& source, FirebirdDatabase& target,
                              TPatientRowQueries& queries, int sourcePatient, int patnum,
                              int& traces, int& summaries,
                              const std::function<bool()>& cancelled = {});

// Copies every image of the source patient to the target patient; the
// image whose number is `sourcePicture` (when positive) becomes the target
// patient's picture.
TCopyResult CopyPatientImages(FirebirdDatabase& source, FirebirdDatabase& target,
                              TPatientRowQueries& queries, int sourcePatient, int patnum,
                              int sourcePicture, int& images);

// The notes of a patient after `incoming` notes were merged into its
// `existing` ones: unchanged when the incoming notes are empty or already
// part of them; the incoming notes when they already hold the existing
// ones; otherwise both, the incoming ones on a new line.
std::string MergedNotes(const std::string& existing, const std::string& incoming);

// The export's file for the path the user chose: the file name (not the
// folders, whose letter case the file system keeps apart) in upper case,
// with ".FDB" added when the name does not contain it.
std::string ExportDatabasePath(const std::string& chosen);

} // namespace calyra
