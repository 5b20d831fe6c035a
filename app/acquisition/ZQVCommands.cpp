// The commands ZQV mode adds: ZQV marks on the bite-registration view, the
// Shimbashi measurements, restarting a paused recording with or without a
// new jaw-tracker calibration, the live EMG noise filter and the presets'
// section labels.

#include "app/shell/CALYRAApp.h"

#include "app/acquisition/LiveModeResources.h"
#include "app/acquisition/RealTimeWindow.h"
#include "app/acquisition/ToothWidthForm.h"
#include "app/settings/Preset.h"
#include "app/settings/SectionForm.h"
#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "platform/owl/DocView.h"
#include "views/egn/BiteRegView.h"

namespace {

// Height of the golden vertical for a scaled tooth width of 1.
constexpr double kGoldenRatio = 1.618;
// Event number given to the document's views after its measurements changed.
constexpr int kDataChanged = 101;

// Starts the drawing of the main and the X-Y real-time window again from
// the file's start, both erasing ahead or neither.
void RestartBothWindows(TRealTimeWindow* main, TRealTimeWindow* xy, bool eraseAhead) {
    for (TRealTimeWindow* window : {main, xy}) {
        // Either window may be missing; the other is still restarted.
        if (window) {
            window->ReStartDisplay(eraseAhead);
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------
// ZQV marks

void CALYRAApp::MarkZQVPosition() {
    // Needs no running real-time timer, unlike the two edge commands below.
    if (ZQVMode && BiteRegView) {
        BiteRegView->MarkZQVPosition(EMGLevels.data());
    }
}

void CALYRAApp::MarkZQVEdgePosition() {
    // The same three conditions as in CmZQVLiveEnable, tested again here so that a call arriving
    // by another way than an enabled command does nothing.
    if (ZQVMode && BiteRegView && RealTimeTimerId != 0) {
        BiteRegView->MarkZQVEdgePosition();
    }
}

void CALYRAApp::ZeroToZQVEdgePosition() {
    if (ZQVMode && BiteRegView && RealTimeTimerId != 0) {
        BiteRegView->ZeroToZQVEdgePosition();
    }
}

void CALYRAApp::EditZQVMarkers() {
    if (ZQVMode && BiteRegView) {
        // Posted, not called: the view handles it as a command of its own from the message queue,
        // after this method has returned.
        BiteRegView->PostMessage(WM_COMMAND, calyra::CM_SHOW_ZQV_MARKERS, 0);
    }
}

void CALYRAApp::ToggleZQVGoldenVertical() {
    if (ZQVMode && BiteRegView) {
        BiteRegView->PostMessage(WM_COMMAND, calyra::CM_GOLDEN_TRIANGLE, 0);
    }
}

// ---------------------------------------------------------------------------
// Shimbashi measurements

void CALYRAApp::EditShimbashiMeasurements() {
    OWL::TDocManager* manager = GetDocManager();
    // Without a current document, or with one of another type, `recording` stays null. The form
    // still opens, and only the application's values change.
    auto* doc = dynamic_cast<TDataDocument*>(manager ? manager->GetCurrentDoc() : nullptr);
    RawDataFile* recording = doc ? doc->GetData() : nullptr;

    float number = 0;
    float width = 0;
    // Values already entered in the application win over those in the recording. Number and width
    // come from the same source, so the form never shows a mixed pair.
    if (ShimbashiNumber > 0) {
        number = ShimbashiNumber;
        width = ZQVToothWidth;
    } else if (recording) {
        number = recording->GetShimbashiNumber();
        width = recording->GetZQVToothWidth();
    }
    calyra::TToothWidthForm form(width, number, ShimbashiScale);
    // The form's fields can change during a refused OK, so they are copied only once it has closed
    // with mrOk.
    if (form.ShowModal() != mrOk) {
        return;
    }
    ZQVToothWidth = form.ToothWidth;
    ShimbashiNumber = form.Shimbashi;
    ShimbashiScale = form.Ratio;
    // Uses the scale and width just taken over, so it has to follow them. A width of 8 mm at the
    // usual scale of 1.2903 gives 1.2903 * 1.618 * 8, about 16.7 mm.
    ZQVGoldenVertical = static_cast<float>(ShimbashiScale * kGoldenRatio * ZQVToothWidth);
    if (recording) {
        recording->SetShimbashiNumber(ShimbashiNumber);
        recording->SetZQVToothWidth(ZQVToothWidth);
        recording->SetZQVGoldenVertical(ZQVGoldenVertical);
        // `doc` is not null here, since `recording` came from it. The recording holds all three
        // values before the views are told to look again.
        doc->SetDirty(true);
        doc->NotifyViews(kDataChanged, 0);
    }
}

// ---------------------------------------------------------------------------
// Restarting a paused ZQV recording

void CALYRAApp::RecalibrateAndRestart() {
    // The calibration below works on jaw-tracker data, so a recording without translation data is
    // left alone.
    if (!AcquisitionInterface || !RecordingFile || !RecordingFile->TranslationData()) {
        return;
    }
    // Noted before the monitor is stopped, so that it is started again at the end only if it was
    // running.
    const bool monitor = LiveEMGRunning;
    if (monitor) {
        StopLiveEMG(false);
        // Gives the interface the recording as its data file again before the restart.
        AcquisitionInterface->SetDataFile(RecordingFile.get());
    }
    AcquisitionInterface->Restart();
    RecordingFile->ClearPauses();
    // The new calibration runs before the windows restart, so they draw from the start with it in
    // place. They erase ahead here whatever the preset says.
    RunEGNCalibration();
    RestartBothWindows(RealTimeWindow, XYWindow, true);
    if (monitor) {
        StartLiveEMG();
    }
}

// Like RecalibrateAndRestart, but it runs no calibration and so does not ask for translation data.
void CALYRAApp::RestartKeepingZero() {
    if (!AcquisitionInterface || !RecordingFile) {
        return;
    }
    const bool monitor = LiveEMGRunning;
    if (monitor) {
        StopLiveEMG(false);
        AcquisitionInterface->SetDataFile(RecordingFile.get());
    }
    AcquisitionInterface->Restart();
    RecordingFile->ClearPauses();
    int vertical = 0;
    int ap = 0;
    int lateral = 0;
    // The zero is read before the windows restart and written back after it, so the recording goes
    // on with the same zero whatever the restart does to it.
    RecordingFile->GetJawtrackerZero(vertical, ap, lateral);
    // Without a current preset the windows do not erase ahead.
    RestartBothWindows(RealTimeWindow, XYWindow, CurrentPreset && CurrentPreset->GetEraseAhead());
    RecordingFile->SetJawtrackerZero(vertical, ap, lateral);
    if (monitor) {
        StartLiveEMG();
    }
}

// ---------------------------------------------------------------------------
// Filter and section labels

void CALYRAApp::ToggleRealtimeEMGFilter() {
    // CmRealtimeEMGFilterEnable shows this flag as the command's check mark.
    EMGRealTimeFilter = !EMGRealTimeFilter;
}

void CALYRAApp::EditSectionLabels() {
    // The labels reach the store with the preset list, so there must be
    // one. The form lists the presets offered in menus and on the bar, the
    // special presets of the live modes among them, in their order.
    if (!PresetList || PresetList->empty()) {
        return;
    }
    // Record i is a copy of preset i of OrderedPresets. The write-back below relies on that
    // pairing, so no preset may be skipped here and the order must not change while the form is
    // open.
    std::vector<calyra::TSectionPreset> records;
    for (const TPreset* preset : OrderedPresets) {
        calyra::TSectionPreset record;
        record.Name = preset->GetName();
        record.Wrap = preset->GetWrap();
        for (int i = 0; i < calyra::TSectionForm::kSections; ++i) {
            record.Labels.push_back(preset->GetLabel(i));
        }
        records.push_back(std::move(record));
    }
    calyra::TSectionForm form(records);
    // Leaving without OK drops the copies; no preset has been touched yet.
    if (form.ShowModal() != IDOK) {
        return;
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        TPreset& preset = *OrderedPresets[i];
        const calyra::TSectionPreset& record = records[i];
        // Presets whose record was not edited are passed over and so are not marked modified.
        if (!record.Modified) {
            continue;
        }
        for (std::size_t label = 0; label < record.Labels.size(); ++label) {
            preset.SetLabel(static_cast<int>(label), record.Labels[label]);
        }
        preset.SetModified(true);
    }
    SavePresets(PresetListKind);
}

// ---------------------------------------------------------------------------
// Enablers

void CALYRAApp::CmZQVLiveEnable(OWL::TCommandEnabler& enabler) {
    // Keep in step with the tests in MarkZQVEdgePosition and ZeroToZQVEdgePosition.
    enabler.Enable(ZQVMode && BiteRegView && RealTimeTimerId != 0);
}

void CALYRAApp::CmZQVModeEnable(OWL::TCommandEnabler& enabler) {
    enabler.Enable(ZQVMode);
}

void CALYRAApp::CmRealtimeEMGFilterEnable(OWL::TCommandEnabler& enabler) {
    enabler.Enable(true);
    enabler.SetCheck(EMGRealTimeFilter ? OWL::TCommandEnabler::Checked
                                       : OWL::TCommandEnabler::Unchecked);
}
