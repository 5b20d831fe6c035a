// The 3D jaw-tracker set-up: the live position of the jaw tracker's sensor
// over the magnet region in the calibration view, guided by the tutorial
// window, and the form of the region's limits. The three jaw channels are
// read as values on the 20 ms real-time timer, smoothed by moving averages
// and handed to the view's scene.

#include "app/shell/CALYRAApp.h"

#include "app/acquisition/Calibration3DDocument.h"
#include "app/acquisition/JTTutorialForm.h"
#include "app/acquisition/JawTrackerStrings.h"
#include "app/acquisition/LiveModeResources.h"
#include "app/acquisition/VexaCalibrationForm.h"
#include "app/settings/Preset.h"
#include "app/shell/MDIFrame.h"
#include "platform/owl/DecoratedFrame.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"
#include "views/egn/CalibrationView.h"

#include <QDialog>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr int kCalibrationPresetId = 94;
constexpr const char* kCalibrationPresetName = "Calibration";
constexpr const char* kChildTitle = "Calibration";
constexpr int kPresetLength = 20000; // ms
constexpr int kPresetRate = 10;      // Hz
constexpr int kTimerPeriod = 20;     // ms
constexpr int kFilterWidth = 10;
// The jaw tracker's full span in the scene's units, over the input range.
constexpr double kScaleSpan = 80.0;
constexpr int kUsualInputRange = 10;
// The values' offsets: the sensor reads this far from the magnet's centre
// when it sits at the middle of the jaw tracker's range.
constexpr double kVerticalOffset = 1.5;
constexpr double kAPOffset = 0.8;
// The tutorial's place: this far right of the MDI client's left edge, and
// this far below the client's bottom with its own bottom.
constexpr int kTutorialLeftInset = 10;
constexpr int kTutorialBottomOverlap = 35;

constexpr const char* kBoardFailed =
    "The jaw tracker stopped answering. The live position was stopped; check the interface and "
    "its connection.";

// The limits' order: vertical high and low, A/P high and low, lateral
// high and low, of the CO group first.
constexpr std::size_t kVerticalHigh = 0;
constexpr std::size_t kVerticalLow = 1;
constexpr std::size_t kAPHigh = 2;
constexpr std::size_t kAPLow = 3;
constexpr std::size_t kLateralHigh = 4;
constexpr std::size_t kLateralLow = 5;

} // namespace

void CALYRAApp::Enter3DCalibration() {
    if (!AcquisitionInterface || CalibrationView || Mode == mdRealTime) {
        return;
    }
    HardwareInterface& hw = *AcquisitionInterface;
    if (hw.Status() != 0) {
        return;
    }
    auto* frame = dynamic_cast<OWL::TDecoratedMDIFrame*>(GetMainWindow());
    OWL::TMDIClient* client = frame ? frame->GetClientWindow() : nullptr;
    if (!client) {
        return;
    }

    // The jaw tracker's channels: vertical, A/P and lateral.
    EGNChannels = {ChannelRecord(1, 0, 1, "Vert"), ChannelRecord(0, 0, 1, "A/P"),
                   ChannelRecord(3, 0, 1, "Lat")};
    if (!CalibrationPreset) {
        CalibrationPreset = std::make_unique<TPreset>(kCalibrationPresetId, kCalibrationPresetName);
        for (int slot = 0; slot < 3; ++slot) {
            CalibrationPreset->SetChannel(slot, EGNChannels[static_cast<std::size_t>(slot)]);
        }
        CalibrationPreset->SetTranslationData(true);
        CalibrationPreset->SetSampleLength(kPresetLength);
        CalibrationPreset->SetSampleRate(kPresetRate);
        CalibrationPreset->SetPrompt("");
        CalibrationPreset->SetWrap(true);
        CalibrationPreset->SetEnabled(true);
    }

    // Armed without the interface test: the view opens whatever the
    // interface answers.
    hw.Reset();
    StartAcquisition(CalibrationPreset.get(), false);
    const int range = hw.InputRange() > 0 ? hw.InputRange() : kUsualInputRange;
    JawZeroScale = kScaleSpan / range;

    Mode = mdRealTime;
    DeletePresetBar();

    CalibrationDocument = new T3D_Calibration_Document(nullptr);
    CalibrationView = new T3D_Calibration_View(*CalibrationDocument, client);
    CalibrationChild = new RecordMDIChild(*client, kChildTitle, CalibrationView);
    CalibrationChild->Create();

    // The magnet region: the CO limits' spans, centred on the field.
    const double s = JawZeroScale;
    const double dV = (CalibrationLimits[kVerticalHigh] - CalibrationLimits[kVerticalLow]) * s;
    const double dA = (CalibrationLimits[kAPHigh] - CalibrationLimits[kAPLow]) * s;
    const double dL = (CalibrationLimits[kLateralHigh] - CalibrationLimits[kLateralLow]) * s;
    Vec low(-dL / 2, -dV / 2, -dA / 2);
    Vec high(dL / 2, dV / 2, dA / 2);
    CalibrationView->SetMagnetRegion(low, high);

    CalibrationChild->ShowWindow(SW_SHOWMAXIMIZED);
    ShowLiveModeMenu(calyra::IDM_CALIBRATION_3D, "");

    for (auto& filter : CalibrationFilters) {
        filter = std::make_unique<Filter<double>>(kFilterWidth);
    }
    LiveModeTicks[lm3DCalibration] = [this] { Update3DCalibration(); };

    // The tutorial over the client's lower left corner.
    TutorialForm = new TJTTutorialForm(frame->GetHandle(), SkipTutorial);
    TutorialForm->Show();
    // The client's place once the frame has laid out its bars anew.
    if (QLayout* layout = frame->GetWidget() ? frame->GetWidget()->layout() : nullptr) {
        layout->activate();
    }
    const OWL::TRect area = client->GetWindowRect();
    QDialog* dialog = TutorialForm->GetDialog();
    const QSize size = dialog->frameGeometry().size();
    QPoint place(std::max(area.left + kTutorialLeftInset, kTutorialLeftInset),
                 area.bottom - size.height() + kTutorialBottomOverlap);
    // The overlap below the client must not take the form off the screen
    // (a main window that fills the screen).
    if (const QScreen* screen = dialog->screen()) {
        const QRect shown = screen->availableGeometry();
        place.setX(std::max(shown.left(), std::min(place.x(), shown.right() + 1 - size.width())));
        place.setY(std::max(shown.top(), std::min(place.y(), shown.bottom() + 1 - size.height())));
    }
    dialog->move(place);
}

void CALYRAApp::Start3DCalibration() {
    if (!CalibrationView || !CalibrationView->IsWindow() || RealTimeTimerId != 0 ||
        !AcquisitionInterface) {
        return;
    }
    BuildBiteRegFilters();
    AcquisitionInterface->SetIdle(false);
    StartRealTimeTimer(kTimerPeriod);
    CalibrationView->Scene.ShowMagnetRegion = true;
}

void CALYRAApp::Stop3DCalibration() {
    StopRealTimeTimer();
    if (AcquisitionInterface) {
        AcquisitionInterface->SetIdle(true);
    }
}

void CALYRAApp::StartPositionerAnimation() {
    if (CalibrationView) {
        CalibrationView->StartPositionerAnimation();
    }
}

void CALYRAApp::Calibration3DNothing() {}

void CALYRAApp::Update3DCalibration() {
    if (!CalibrationView || !CalibrationView->IsWindow() || !AcquisitionInterface ||
        !CalibrationFilters[0]) {
        return;
    }
    HardwareInterface& hw = *AcquisitionInterface;
    const auto read = [&hw](const ChannelRecord& channel) {
        return hw.ReadChannelValue(channel.ChannelNumber(), channel.ChannelGain());
    };
    const double vertical = read(EGNChannels[0]) + kVerticalOffset;
    const double ap = read(EGNChannels[1]) + kAPOffset;
    const double lateral = read(EGNChannels[2]);
    // A board that failed answers with its status, or with no number: the
    // live position stops (the timer first, so no tick runs under the box).
    if (hw.Status() != 0 || !std::isfinite(vertical) || !std::isfinite(ap) ||
        !std::isfinite(lateral)) {
        Stop3DCalibration();
        const std::string reason = hw.ErrorText();
        HWND owner = GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr;
        MessageBeep(MB_ICONEXCLAMATION);
        MessageBox(owner, reason.empty() ? kBoardFailed : reason.c_str(),
                   LoadString(calyra::IDS_EGN_CALIBRATION_ERROR).c_str(),
                   MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CalibrationFilters[0]->Add(vertical);
    CalibrationFilters[1]->Add(ap);
    CalibrationFilters[2]->Add(lateral);

    const double s = JawZeroScale;
    Vec position(CalibrationFilters[2]->Output() * s, -(CalibrationFilters[0]->Output() * s),
                 -(CalibrationFilters[1]->Output() * s));
    Vec unused;
    CalibrationView->Scene.Animate(position, unused);
    CalibrationView->Invalidate(false);
}

void CALYRAApp::Close3DCalibration() {
    StopRealTimeTimer();
    if (AcquisitionInterface) {
        AcquisitionInterface->SetIdle(true);
    }
    LiveModeTicks[lm3DCalibration] = nullptr;
    if (TutorialForm) {
        SkipTutorial = TutorialForm->SkipTutorial;
    }
    if (CalibrationDocument) {
        CalibrationDocument->SetDirty(false);
    }
    CalibrationView = nullptr;
    if (CalibrationChild) {
        CalibrationChild->ShowWindow(SW_RESTORE);
        CalibrationChild->Destroy();
        delete CalibrationChild;
        CalibrationChild = nullptr;
    }
    delete CalibrationDocument;
    CalibrationDocument = nullptr;
    for (auto& filter : CalibrationFilters) {
        filter.reset();
    }
    delete TutorialForm;
    TutorialForm = nullptr;
}

void CALYRAApp::EditVexaLimits() {
    HWND owner = GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr;
    TVexaCalibrationForm form(owner, CalibrationLimits);
    if (form.ShowModal() == mrOk) {
        CalibrationLimits = form.Limits;
    }
}

void CALYRAApp::CeJawTrackerSetup(OWL::TCommandEnabler& enabler) {
    enabler.Enable(AcquisitionInterface != nullptr);
}
