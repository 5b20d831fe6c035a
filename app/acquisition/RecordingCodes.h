#pragma once

// The codes that describe a recording while it is made: the kind of graph
// its real-time windows draw, the EMG and EGN functions written into its
// header, and the acquisition interface's status values as the program
// reads them. Every part of the program that chooses or tests one of them
// reads it from here.

#include "data/RawDataFile.h"
#include "platform/hw/HardwareInterface.h"

// The kind of graph a real-time window draws.
enum GraphType : int {
    SweepGraphType = 0,         // TSweepGraph (also any unknown value)
    XYGraphType = 1,            // TXYGraph
    ChewXYGraphType = 2,        // TChew_XYGraph
    AverageLevelsGraphType = 3, // TAverageLevelsGraph
    FilteredSweepGraphType = 4, // TFilteredSweepGraph
    TENSSweepGraphType = 5,     // TTENSSweepGraph
};

namespace calyra::recording {

// What the muscles did (the header's EMG function).
constexpr EMGFunctionType kEMGClench = 1;
constexpr EMGFunctionType kEMGSwallow = 2;
constexpr EMGFunctionType kEMGOther = 3;

// What the jaw did (the header's EGN function).
constexpr EGNFunctionType kEGNRangeOfMotion = 1;
constexpr EGNFunctionType kEGNTENS = 2;
constexpr EGNFunctionType kEGNFreewaySpace = 3;
constexpr EGNFunctionType kEGNOther = 4;
constexpr EGNFunctionType kEGNVelocity = 5;

// The acquisition interface's status: 0 when ready, otherwise bits.
constexpr int kStatusReady = HardwareInterface::kStatusReady;
constexpr int kStatusAbsent = HardwareInterface::kStatusAbsent;
constexpr int kStatusNotConfigured = HardwareInterface::kStatusNotConfigured;
constexpr int kStatusNoResponse = HardwareInterface::kStatusNoResponse;
constexpr int kStatusRateNotSupported = HardwareInterface::kStatusRateNotSupported;
constexpr int kStatusJawTrackerMissing = HardwareInterface::kStatusJawTrackerMissing;
constexpr int kStatusIncompatibleUnits = HardwareInterface::kStatusIncompatibleUnits;

} // namespace calyra::recording
