// Zeroing the jaw tracker before a jaw-tracking recording: the calibration
// prompt, the axes driven to their targets, the magnet check and the jaw's
// raw zero.

#include "app/acquisition/JawTrackerStrings.h"
#include "app/acquisition/SkullDemoView.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/MessageDialogs.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"
#include "views/egn/BiteRegView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Channel numbers of the jaw tracker's translation axes.
constexpr int kVertical = 1;
constexpr int kAP = 0;
constexpr int kLateral = 3;
// The names of the axes 0 to 2 for a failed axis whose channel is not
// recorded (the default channel labels).
constexpr const char* kAxisNames[3] = {"Vert", "A/P", "Lat"};

constexpr int kRawReadings = 20;
constexpr int kSettleMilliseconds = 100;

// A slot of the channel list that holds a recorded channel: armed presets
// mark their unused slots with channel number 255.
bool IsRecorded(const ChannelRecord& record) {
    return record.ChannelNumber() != 255 && record.ChannelLabel()[0] != '\0';
}

// The gain code the channel list records `number` at, 0 when it is not recorded.
int GainOf(const std::array<ChannelRecord, 16>& channels, int number) {
    for (const ChannelRecord& record : channels) {
        if (IsRecorded(record) && record.ChannelNumber() == number) {
            return record.ChannelGain();
        }
    }
    return 0;
}

} // namespace

void CALYRAApp::PumpMessagesFor(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

void CALYRAApp::RunEGNCalibration() {
    if (Mode != mdRealTime || !RecordJawTracking) {
        return;
    }
    OWL::TFrameWindow* frame = GetMainWindow();
    if (!frame) {
        return;
    }
    JawTrackerZeroed = false;
    int answer = IDOK;
    while (!JawTrackerZeroed && answer == IDOK) {
        // OK sends message 0x8009 to the frame, which zeroes the tracker
        // (OnCalibrateEGN) before the loop looks again.
        TEGNCalibrationDlg dialog(frame, ZeroTeethTogether, this);
        answer = dialog.Execute();
    }
}

LRESULT CALYRAApp::OnCalibrateEGN(WPARAM, LPARAM) {
    CalibrateEGN();
    return 0;
}

void CALYRAApp::CalibrateEGN() {
    if (Mode != mdRealTime || !AcquisitionInterface) {
        return;
    }
    HWND owner = GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr;
    const std::string caption = LoadString(calyra::IDS_EGN_CALIBRATION_ERROR);
    // A sampling interface is held still while the axes are zeroed and
    // samples again afterwards. A recording that waits paused stays paused:
    // resuming it here would fill its file behind the user's back.
    const bool wasAcquiring = AcquisitionInterface->IsAcquiring() && !(RealTimeRunning && Paused);
    if (wasAcquiring) {
        AcquisitionInterface->Pause();
    }
    const bool ok = ZeroEGN(ZeroTeethTogether);
    PumpMessagesFor(kSettleMilliseconds);
    // The interface may have gone while messages ran (the program closing).
    if (!AcquisitionInterface) {
        return;
    }
    HardwareInterface& hw = *AcquisitionInterface;

    // The magnet check: the readings, negated, of the vertical, the
    // front-to-back and the lateral sensor.
    const double vertical = -hw.ReadChannelValue(kVertical, GainOf(Channels, kVertical));
    const double ap = -hw.ReadChannelValue(kAP, GainOf(Channels, kAP));
    const double lateral = -hw.ReadChannelValue(kLateral, GainOf(Channels, kLateral));
    auto weak = [](double reading) { return reading > -0.1 && reading < 0.5; };
    UINT problem = 0;
    if (weak(vertical) && weak(ap) && weak(lateral)) {
        problem = calyra::IDS_CHECK_MAGNET_POSITION;
    } else if (vertical < 0.5) {
        problem = calyra::IDS_CHECK_POWER_CONNECTION;
    }
    if (problem != 0) {
        MessageBeep(MB_ICONEXCLAMATION);
        MessageBox(owner, LoadString(problem).c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
        JawTrackerZeroed = false;
    }

    if (ok) {
        const int channels[3] = {kVertical, kAP, kLateral};
        std::array<double, 3> average{};
        for (std::size_t i = 0; i < 3; ++i) {
            long long sum = 0;
            for (int reading = 0; reading < kRawReadings; ++reading) {
                sum += hw.ReadChannel(channels[i], GainOf(Channels, channels[i]));
            }
            average[i] = static_cast<double>(sum) / kRawReadings;
            JawZero[i] = static_cast<unsigned short>(
                std::trunc(static_cast<double>(sum) * JawZeroScale * 0.05));
        }
        if (BiteRegView) {
            BiteRegView->ZeroPoint(JawZero[0], JawZero[1], JawZero[2]);
        } else if (SkullDemoView) {
            // The skull demonstration's rest position, in whole millimetres.
            SkullDemoView->SetOrigin(std::trunc(average[0] * MillimetresPerCount),
                                     std::trunc(average[1] * MillimetresPerCount),
                                     std::trunc(average[2] * MillimetresPerCount));
        }
    }
    if (wasAcquiring) {
        hw.Resume();
    }
}

bool CALYRAApp::ZeroEGN(bool teethTogether) {
    if (!AcquisitionInterface) {
        return false;
    }
    HardwareInterface& hw = *AcquisitionInterface;
    HWND owner = GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr;
    const std::string caption = LoadString(calyra::IDS_EGN_CALIBRATION_ERROR);
    Zeroing = true;

    bool answers = false;
    for (int axis = 0; axis < 3; ++axis) {
        answers = hw.DetectAxis(axis, 0) != 0 || answers;
    }
    if (!answers) {
        MessageBeep(MB_ICONEXCLAMATION);
        MessageBox(owner, LoadString(calyra::IDS_UNABLE_TO_DETECT_EGN).c_str(), caption.c_str(),
                   MB_OK | MB_ICONEXCLAMATION);
        Zeroing = false;
        // Nothing was zeroed: the caller must not take a zero from it.
        return false;
    }

    Hourglass(true);
    const auto& targets = ZeroTargets[teethTogether ? 0 : 1];
    std::vector<int> failedChannels;
    for (int axis = 0; axis < 3; ++axis) {
        const int channel = hw.AxisChannel(axis);
        if (!hw.ZeroAxis(axis, targets[static_cast<std::size_t>(axis)],
                         GainOf(Channels, channel))) {
            failedChannels.push_back(channel);
        }
    }
    Hourglass(false);
    Zeroing = false;
    if (failedChannels.empty()) {
        JawTrackerZeroed = true;
        return true;
    }

    // After a failure: the recorded channels that did not zero, by the
    // interface's word or because their axis failed; then failed axes that
    // are not recorded. An axis that failed without the interface marking
    // its channel is named all the same: a failure is never taken for a zero.
    std::string labels;
    std::vector<int> named;
    for (const ChannelRecord& record : Channels) {
        const int channel = record.ChannelNumber();
        const bool failed = std::find(failedChannels.begin(), failedChannels.end(), channel) !=
                            failedChannels.end();
        if (IsRecorded(record) && (failed || hw.FailedToZero(channel)) &&
            std::find(named.begin(), named.end(), channel) == named.end()) {
            labels += " " + std::string(record.ChannelLabel()) + ",";
            named.push_back(channel);
        }
    }
    for (int axis = 0; axis < 3; ++axis) {
        const int channel = hw.AxisChannel(axis);
        const bool failed = std::find(failedChannels.begin(), failedChannels.end(), channel) !=
                            failedChannels.end();
        if (failed && std::find(named.begin(), named.end(), channel) == named.end()) {
            labels += " " + std::string(kAxisNames[axis]) + ",";
            named.push_back(channel);
        }
    }
    labels.pop_back();
    MessageBeep(MB_ICONEXCLAMATION);
    MessageBox(owner, (LoadString(calyra::IDS_CHECK_MAGNET_ALIGNMENT) + labels).c_str(),
               caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return false;
}
