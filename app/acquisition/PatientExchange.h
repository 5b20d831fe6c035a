#pragma once

// Moving a patient with its recordings between the database and a folder
// shared with an occlusion program: the folder holds the patient file
// "PATINFO.CLY" and one ".TRC" recording file per trace. Works on a
// database and a folder only; asking the user and logging are the
// caller's (CALYRAApp, TScanPatientExchange.cpp).

#include "app/acquisition/ExchangeFolder.h"
#include "database/PatientRecord.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class FirebirdDatabase;

namespace calyra {

// The longest trace identifier the database holds.
inline constexpr std::size_t kMaxTraceId = 32;

// The patient as the anonymised export writes it: every letter of the
// first name, middle initial and last name an "X", the alias as Patient
// Id, born 1990-01-01, and no user-defined text (it may hold another
// identifier, such as a chart number).
PatientRecord AnonymisedPatient(const PatientRecord& patient, const std::string& alias);

// Writes `patient` and its traces (for link kind 1 those with T-Scan data,
// for 2 those with MatScan data, for 0 all) into the existing folder
// `folderPath`. Every recording carries 24 "X" characters as patient name.
// False, with `failure` telling why, when the folder cannot be entered,
// already holds a patient file, or a file cannot be written; the files
// written before a failure stay.
bool ExportPatient(FirebirdDatabase& database, int linkKind, const PatientRecord& patient,
                   const std::string& folderPath, bool anonymise, const std::string& alias,
                   std::string& failure);

// An import read from its folder, before anything is stored.
struct TImportPlan {
    std::optional<TExchangeFolder> Folder;
    // The patient file's patient; its sex is "M" or "F" (see SexGiven).
    PatientRecord Patient;
    // False when the file gave neither "M" nor "F" (in either case): the
    // patient is then entered as "F".
    bool SexGiven = true;
    // The database's patient of that Patient Id (or, without one, name);
    // null when the patient is new.
    std::unique_ptr<PatientRecord> Existing;
    // The folder's ".TRC" files, in name order.
    std::vector<std::string> TraceFiles;
    // Why the import cannot go on; empty when it can.
    std::string Failure;
};

// Reads the folder `folderPath`: its patient file, the patient in the
// database and its recording files. A patient file without a Patient Id
// and without a last name names nobody and is refused.
TImportPlan PlanImport(FirebirdDatabase& database, const std::string& folderPath);

// What an import did.
struct TImportReport {
    // The patient's number; 0 when the patient could not be found or added
    // (nothing is stored then).
    int PatNum = 0;
    bool NewPatient = false;
    // Recordings stored as new traces.
    int Stored = 0;
    // Recordings skipped because the patient has a trace of the same start
    // time already (an import of the same folder again).
    int AlreadyStored = 0;
    // Files that could not be read as a recording, whose name cannot be a
    // trace identifier, or that the database did not store.
    std::vector<std::string> Failed;
    std::string Failure;
    // The patient is there and every recording of the folder is stored.
    bool Succeeded() const { return PatNum > 0 && Failed.empty(); }
};

// Adds the plan's patient when it is new and stores every recording whose
// start time the patient has no trace of yet.
TImportReport CarryOutImport(FirebirdDatabase& database, TImportPlan& plan);

} // namespace calyra
