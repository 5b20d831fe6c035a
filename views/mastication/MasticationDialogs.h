#pragma once

// The dialogs of the mastication main view:
//  - TParameterDialog (dialog 4075 of this library), the parameters of the
//    chewing-cycle analysis: starting cycle, maximum number of cycles,
//    occlusal threshold and standard deviation limit, optionally made the
//    process-wide defaults;
//  - TChewInfoDialog (dialog 3000 of the main program, which runs it in
//    its live recording window too), the chewing side and the bolus of a
//    mastication recording.
// Both open centred over their parent.

#include "platform/owl/Dialog.h"
#include "shared/Export.h"

#include <cstdint>
#include <string>

namespace OWL {
class TCheckBox;
class TEdit;
class TRadioButton;
} // namespace OWL

namespace win {
class ResourceModule;
}

class TDataDocument;
class TMasticationDocument;

// ---- Analysis parameters -------------------------------------------------------------------

// The parameter dialog's transfer buffer, in the order of its controls:
// four texts, each with its terminating zero, and the state of the
// "Make these the default values" box.
#pragma pack(push, 1)
struct TParameterTransfer {
    char StartingCycle[3] = {};
    char MaxCycles[3] = {};
    char OcclusalThreshold[5] = {};
    char SDLimit[4] = {};
    std::uint16_t MakeDefault = 0;
};
#pragma pack(pop)
static_assert(sizeof(TParameterTransfer) == 17);

// The analysis parameters as numbers.
struct TAnalysisParameters {
    int StartingCycle = 1;
    int MaxCycles = 15;
    double OcclusalThreshold = 0.3;
    double StandardDeviationLimit = 2.0;
};

class CLY_EXPORT TParameterDialog : public OWL::TDialog {
public:
    static constexpr int kDialogId = 4075;
    static constexpr int kStartingCycleId = 4098;
    static constexpr int kMaxCyclesId = 4076;
    static constexpr int kOcclusalThresholdId = 4077;
    static constexpr int kSDLimitId = 4078;
    static constexpr int kMakeDefaultId = 4125;
    static constexpr int kHelpId = 9;
    // The help topic of the dialog.
    static constexpr DWORD kHelpContext = 361;
    // The fewest and the most cycles to analyse.
    static constexpr int kFewestCycles = 10;
    static constexpr int kMostCycles = 30;

    // `maximumStartingCycle` bounds the starting cycle (at least 1 is
    // allowed). The buffer is read when the dialog opens and written on OK.
    TParameterDialog(OWL::TWindow* parent, TParameterTransfer* transfer, int maximumStartingCycle,
                     OWL::TResId id = kDialogId, OWL::TModule* module = nullptr);

    static const OWL::TResponseTable<TParameterDialog> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // The mastication help at the dialog's topic.
    void CmHelp();

    OWL::TEdit* Edit(int id) const;
    OWL::TCheckBox* MakeDefaultBox() const { return MakeDefault; }

    // Dialog 4075, "Mastication Analysis Parameters".
    static void AddDialogResource(win::ResourceModule& resources);

protected:
    void SetupWindow() override;

private:
    OWL::TEdit* StartingCycle;
    OWL::TEdit* MaxCycles;
    OWL::TEdit* OcclusalThreshold;
    OWL::TEdit* SDLimit;
    OWL::TCheckBox* MakeDefault;
};

// The buffer for the current parameters with `cycleCount` detected cycles:
// the starting cycle is at most the number of cycles and at least 1; each
// text is cut to its field.
CLY_EXPORT TParameterTransfer MakeParameterTransfer(const TAnalysisParameters& current,
                                                    int cycleCount);
// The numbers the buffer's texts hold.
CLY_EXPORT TAnalysisParameters ReadParameterTransfer(const TParameterTransfer& transfer);

// What the user chose in the parameter dialog.
struct TParameterChoice {
    bool Accepted = false;
    // The starting cycle or the maximum number of cycles changed: the
    // cycles shown change, so views laid out on them are out of date.
    bool CyclesChanged = false;
    bool MadeDefault = false;
};

// Runs the parameter dialog over `doc` (owned by the application's main
// window, or `parent` when there is none). On OK the document takes the
// four values and, when the box is ticked, they become the process-wide
// defaults. Cancel changes nothing. The caller re-analyses.
CLY_EXPORT TParameterChoice RunParameterDialog(OWL::TWindow* parent, TMasticationDocument& doc);

// ---- Chewing side and bolus ------------------------------------------------------------------

// The chewing-side dialog's record: the bolus text and the two radio
// buttons' states (1 = selected).
struct TChewInfoStruct {
    std::string BolusType;
    std::uint16_t Left = 0;
    std::uint16_t Right = 0;
};

class CLY_EXPORT TChewInfoDialog : public OWL::TDialog {
public:
    static constexpr int kDialogId = 3000;
    static constexpr int kLeftId = 3002;
    static constexpr int kRightId = 3003;
    static constexpr int kGroupId = 3004;
    static constexpr int kBolusId = 3005;
    // The recording keeps this many characters of the bolus.
    static constexpr int kBolusLength = 10;

    // Without a module the dialog is the parent's module's (the main
    // program's); the dialog's template is added to that module when it
    // lacks one.
    TChewInfoDialog(OWL::TWindow* parent, OWL::TResId id, TChewInfoStruct* transfer,
                    OWL::TModule* module = nullptr);

    // Takes the controls' values into the record; closes only with a bolus.
    bool CanClose() override;

    OWL::TEdit* BolusEdit() const { return Bolus; }
    OWL::TRadioButton* LeftButton() const { return Left; }
    OWL::TRadioButton* RightButton() const { return Right; }

    // Dialog 3000, "Mastication Recording Information".
    static void AddDialogResource(win::ResourceModule& resources);

protected:
    void SetupWindow() override;

private:
    TChewInfoStruct* Info;
    OWL::TEdit* Bolus;
    OWL::TRadioButton* Left;
    OWL::TRadioButton* Right;
};

// Asks the chewing side and the bolus of the recording of `recording`
// (an unset side proposes Left). On OK the recording takes them and is
// marked changed; an analysis takes the side and recomputes an existing
// pattern for it. Returns whether the user confirmed.
CLY_EXPORT bool RunChewingSideDialog(OWL::TWindow* parent, TDataDocument& recording,
                                     TMasticationDocument* analysis);

// Moves a dialog to the middle of its parent (along an axis only where the
// parent is the larger), keeping its size.
CLY_EXPORT void CentreOverParent(OWL::TWindow& dialog);
