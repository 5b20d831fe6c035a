#pragma once

// The value types of the chewing analysis: one chewing cycle (TCycle), the
// per-point statistics of a curve (TCycleStats), the same with every
// contributing cycle's value kept (TCycleAverage), the average chewing
// pattern (TACP) and the normal pattern it is compared with (TNormalACP).
//
// Positions in a recording are frame indices. A cycle's phases are opening
// (Start .. TurningPoint), closing (TurningPoint .. OcclusionStart) and
// occlusal (OcclusionStart .. End).

#include "shared/Export.h"

#include <cstdint>
#include <memory>
#include <vector>

class CLY_EXPORT TCycle {
public:
    // The empty cycle: every frame 0, number 0, valid, not rejected.
    // Callers recognise the absence of a cycle by its number 0.
    TCycle() = default;
    // Note the order: the second argument is the occlusion start and the
    // third the turning point. Valid and not rejected.
    TCycle(std::uint32_t start, std::uint32_t occlusionStart, std::uint32_t turningPoint,
           short number, std::uint32_t end, std::uint32_t terminalPosition);

    std::uint32_t Start() const { return StartFrame; }
    std::uint32_t TurningPoint() const { return TurningFrame; }
    std::uint32_t OcclusionStart() const { return OcclusionFrame; }
    std::uint32_t End() const { return EndFrame; }
    // The lowest vertical position between the occlusion start and the
    // next cycle's start.
    std::uint32_t TerminalPosition() const { return TerminalFrame; }
    // 1-based in detection order; 0 marks the empty cycle.
    short Number() const { return CycleNumber; }
    // Nonzero when the cycle is accepted for averaging.
    short Valid() const { return ValidFlag; }
    // Nonzero when the user rejected the cycle.
    short Rejected() const { return RejectedFlag; }
    bool IsEmpty() const { return CycleNumber == 0; }

    // End - Start in frames (0 when the end lies before the start).
    std::uint32_t Length() const { return EndFrame > StartFrame ? EndFrame - StartFrame : 0; }

    // Cycles are the same cycle when their numbers are equal; the frames
    // are not compared.
    bool operator==(const TCycle& other) const { return CycleNumber == other.CycleNumber; }

    // Stores the flag; a nonzero flag also makes the cycle invalid.
    void SetRejected(short rejected);
    // Makes the cycle invalid when it is rejected.
    void ApplyRejection();

    void SetValid(short valid) { ValidFlag = valid; }
    void SetNumber(short number) { CycleNumber = number; }
    void SetStart(std::uint32_t frame) { StartFrame = frame; }
    void SetTurningPoint(std::uint32_t frame) { TurningFrame = frame; }
    void SetOcclusionStart(std::uint32_t frame) { OcclusionFrame = frame; }
    void SetEnd(std::uint32_t frame) { EndFrame = frame; }
    void SetTerminalPosition(std::uint32_t frame) { TerminalFrame = frame; }

private:
    std::uint32_t StartFrame = 0;
    std::uint32_t TurningFrame = 0;
    std::uint32_t OcclusionFrame = 0;
    std::uint32_t EndFrame = 0;
    std::uint32_t TerminalFrame = 0;
    short CycleNumber = 0;
    short ValidFlag = 1;
    short RejectedFlag = 0;
};

// Mean and standard deviation at each point of a curve, and the range of
// the means.
class CLY_EXPORT TCycleStats {
public:
    // Room for `points` means and deviations, all 0.0 (none for a negative
    // count); minimum and maximum 0.0.
    explicit TCycleStats(int points);
    virtual ~TCycleStats();

    int NumberOfPoints() const { return static_cast<int>(Means.size()); }
    // Element access; callers stay within 0 .. NumberOfPoints() - 1.
    double& Mean(int i) { return Means[static_cast<std::size_t>(i)]; }
    double Mean(int i) const { return Means[static_cast<std::size_t>(i)]; }
    double& SD(int i) { return Deviations[static_cast<std::size_t>(i)]; }
    double SD(int i) const { return Deviations[static_cast<std::size_t>(i)]; }
    double Minimum() const { return MinimumMean; }
    double Maximum() const { return MaximumMean; }

    // The smallest and largest mean. With no points the minimum is the
    // largest double and the maximum its negation.
    void CalculateRange();

private:
    std::vector<double> Means;
    std::vector<double> Deviations;
    double MinimumMean = 0.0;
    double MaximumMean = 0.0;
};

// A curve averaged over cycles: keeps every cycle's value at every point.
class CLY_EXPORT TCycleAverage : public TCycleStats {
public:
    // Note the order: the number of cycles first, then the points.
    TCycleAverage(int cycles, int points);
    ~TCycleAverage() override;

    int NumberOfCycles() const { return Cycles; }
    // The value of cycle `cycle` at point `point`; callers stay within range.
    double& Value(int point, int cycle) {
        return Values[static_cast<std::size_t>(point) * static_cast<std::size_t>(Cycles) +
                      static_cast<std::size_t>(cycle)];
    }
    double Value(int point, int cycle) const {
        return Values[static_cast<std::size_t>(point) * static_cast<std::size_t>(Cycles) +
                      static_cast<std::size_t>(cycle)];
    }

    // The mean and sample standard deviation at every point over the
    // cycles' values (one cycle: its value, deviation 0), then the range.
    void ComputeMeansAndSDs();

private:
    int Cycles;
    std::vector<double> Values; // point first, then cycle
};

// The average chewing pattern: five curves of 2N + 1 points (0 .. N the
// opening, N the turning point, N .. 2N the closing) and the angles and
// velocities derived from them.
class CLY_EXPORT TACP {
public:
    // Note the order: the cycles averaged first, then N, the points per
    // phase. The angles and velocities start at 0.0.
    TACP(int cycles, int pointsPerPhase);

    int NumberOfPoints() const { return PointsPerPhase; }
    int NumberOfCycles() const { return Cycles; }

    // Vertical position, mm above the recording's lowest vertical position.
    TCycleAverage& Vertical() { return *VerticalCurve; }
    const TCycleAverage& Vertical() const { return *VerticalCurve; }
    // Anteroposterior and lateral positions, mm.
    TCycleAverage& AntPost() { return *AntPostCurve; }
    const TCycleAverage& AntPost() const { return *AntPostCurve; }
    TCycleAverage& Lateral() { return *LateralCurve; }
    const TCycleAverage& Lateral() const { return *LateralCurve; }
    // Time since the cycle's start, ms.
    TCycleAverage& Time() { return *TimeCurve; }
    const TCycleAverage& Time() const { return *TimeCurve; }
    // Signed speed, mm/s (positive away from the closed position).
    TCycleAverage& Velocity() { return *VelocityCurve; }
    const TCycleAverage& Velocity() const { return *VelocityCurve; }

    // Angles in degrees.
    double HorizontalOpeningAngle() const { return HorizontalOpening; }
    double HorizontalClosingAngle() const { return HorizontalClosing; }
    double FrontalOpeningAngle() const { return FrontalOpening; }
    double FrontalClosingAngle() const { return FrontalClosing; }
    void HorizontalOpeningAngle(double degrees) { HorizontalOpening = degrees; }
    void HorizontalClosingAngle(double degrees) { HorizontalClosing = degrees; }
    void FrontalOpeningAngle(double degrees) { FrontalOpening = degrees; }
    void FrontalClosingAngle(double degrees) { FrontalClosing = degrees; }

    // Velocities in mm/s, set by ComputeStatistics.
    double AverageOpeningVelocity() const { return AverageOpening; }
    double AverageClosingVelocity() const { return AverageClosing; }
    double MaxOpeningVelocity() const { return MaxOpening; }
    // The most negative mean velocity of the closing half.
    double MaxClosingVelocity() const { return MaxClosing; }

    // Means and deviations of the five curves, then the four velocity
    // figures from the mean velocity: opening over points 0 .. N, closing
    // over N + 1 .. 2N - 1. (Defined in Cycle.cpp.)
    void ComputeStatistics();

private:
    int PointsPerPhase;
    int Cycles;
    std::unique_ptr<TCycleAverage> VerticalCurve;
    std::unique_ptr<TCycleAverage> AntPostCurve;
    std::unique_ptr<TCycleAverage> LateralCurve;
    std::unique_ptr<TCycleAverage> TimeCurve;
    std::unique_ptr<TCycleAverage> VelocityCurve;
    double HorizontalOpening = 0.0;
    double HorizontalClosing = 0.0;
    double FrontalOpening = 0.0;
    double FrontalClosing = 0.0;
    double AverageOpening = 0.0;
    double AverageClosing = 0.0;
    double MaxOpening = 0.0;
    double MaxClosing = 0.0;
};

// The normal average chewing pattern: four curves of 2N points (mean and
// SD per point), read from the library's normal table (NormalPattern.h).
class CLY_EXPORT TNormalACP {
public:
    explicit TNormalACP(int pointsPerPhase);

    int NumberOfPoints() const { return PointsPerPhase; }
    TCycleStats& Vertical() { return VerticalCurve; }
    const TCycleStats& Vertical() const { return VerticalCurve; }
    TCycleStats& AntPost() { return AntPostCurve; }
    const TCycleStats& AntPost() const { return AntPostCurve; }
    TCycleStats& Lateral() { return LateralCurve; }
    const TCycleStats& Lateral() const { return LateralCurve; }
    TCycleStats& Velocity() { return VelocityCurve; }
    const TCycleStats& Velocity() const { return VelocityCurve; }

private:
    int PointsPerPhase;
    TCycleStats VerticalCurve;
    TCycleStats AntPostCurve;
    TCycleStats LateralCurve;
    TCycleStats VelocityCurve;
};
