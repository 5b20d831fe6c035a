// The RMS sweep view of a chewing examination with EMG channels: the RMS
// settings, the "RMS Parameters" dialog, the view's cycle marks, paging,
// cycle cursor, keys, accept and reject, the ACC, copy, and the way in from
// the mastication main view.

#include "tests/docview/views/ViewTestSupport.h"
#include "tests/views/mastication/ChewingRecording.h"
#include "tests/views/mastication/MasticationTestSupport.h"

#include "platform/owl/Controls.h"
#include "platform/owl/Dialog.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"
#include "shared/RegistryPaths.h"
#include "views/mastication/MasticationViewModule.h"
#include "views/mastication/RMSParametersDialog.h"
#include "views/mastication/RMSSettings.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using namespace clychwvw;

// Writes text as the default value of the program key's sub-key `subKey`.
void PutSetting(const std::string& subKey, const char* text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(RegistryRoot, (RegistryRootKey + subKey).c_str(), 0, nullptr, 0,
                             KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                  static_cast<DWORD>(std::strlen(text) + 1));
    RegCloseKey(key);
}

std::string GetSetting(const std::string& subKey) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(RegistryRoot, (RegistryRootKey + subKey).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return "(no key)";
    }
    char text[32] = {};
    DWORD size = sizeof text - 1;
    const LONG result = RegQueryValueEx(key, "", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? std::string(text) : "(no value)";
}

const std::string kTimeConstantKey = "\\EMG Mastication\\RMS Time Constant";
const std::string kThresholdKey = "\\EMG Mastication\\RMS Threshold";

int RunDialog(OWL::TDialog& dialog, const std::function<void(OWL::TDialog&)>& drive) {
    OWL::TDialogDriver previous = OWL::SetDialogDriver(drive);
    const int result = dialog.Execute();
    OWL::SetDialogDriver(previous);
    return result;
}

class RMSSettingsTest : public viewtest::ViewTest {};

} // namespace

// ---- Settings ------------------------------------------------------------------------------

TEST_F(RMSSettingsTest, MissingZeroOrUnreadableSettingsGiveTheDefaults) {
    // Nothing stored: 100 ms and 0 µV, and both keys exist afterwards.
    EXPECT_EQ(ReadRMSTimeConstant(), 100);
    EXPECT_EQ(ReadRMSThreshold(), 0);
    EXPECT_EQ(GetSetting(kTimeConstantKey), "(no value)");
    EXPECT_EQ(GetSetting(kThresholdKey), "(no value)");

    struct Case {
        const char* TimeConstant;
        int ExpectedTimeConstant;
        const char* Threshold;
        int ExpectedThreshold;
    };
    const Case cases[] = {
        {"0", 100, "-5", 0},   {"fast", 100, "x", 0},    {"125.7", 125, "12.9", 12},
        {"-40", 100, "40", 40}, {"123456", 123456, "1500", 1500},
    };
    for (const Case& c : cases) {
        PutSetting(kTimeConstantKey, c.TimeConstant);
        PutSetting(kThresholdKey, c.Threshold);
        EXPECT_EQ(ReadRMSTimeConstant(), c.ExpectedTimeConstant) << c.TimeConstant;
        EXPECT_EQ(ReadRMSThreshold(), c.ExpectedThreshold) << c.Threshold;
    }
}

TEST_F(RMSSettingsTest, WrittenSettingsAreDecimalTextAndReadBack) {
    WriteRMSSettings(250, 35);
    EXPECT_EQ(GetSetting(kTimeConstantKey), "250");
    EXPECT_EQ(GetSetting(kThresholdKey), "35");
    EXPECT_EQ(ReadRMSTimeConstant(), 250);
    EXPECT_EQ(ReadRMSThreshold(), 35);
}

// ---- The "RMS Parameters" dialog -----------------------------------------------------------

TEST_F(RMSSettingsTest, TheDialogShowsTheValuesWithinWhatItsEditsHold) {
    struct Case {
        int TimeConstant;
        int Threshold;
        const char* TimeConstantText;
        const char* ThresholdText;
    };
    const Case cases[] = {{100, 0, "100", "0"}, {123456, 1500, "99999", "999"}, {250, 35, "250", "35"}};
    for (const Case& c : cases) {
        TRMSParamBuffer buffer;
        buffer.TimeConstant = c.TimeConstant;
        buffer.Threshold = c.Threshold;
        TRMSParamDialog dialog(frame_, &buffer, 0);
        RunDialog(dialog, [&](OWL::TDialog& d) {
            auto& p = static_cast<TRMSParamDialog&>(d);
            EXPECT_EQ(p.GetCaption(), std::string("RMS Parameters"));
            EXPECT_EQ(p.TimeConstantEdit()->GetText(), c.TimeConstantText);
            EXPECT_EQ(p.ThresholdEdit()->GetText(), c.ThresholdText);
            // Five and three characters.
            EXPECT_EQ(p.TimeConstantEdit()->GetTextLimit(), 6u);
            EXPECT_EQ(p.ThresholdEdit()->GetTextLimit(), 4u);
            if (c.TimeConstant == 100) {
                chewtest::SavePng(p.GetWidget()->grab().toImage(), "rms_parameters_dialog.png");
            }
            p.CloseWindow(IDCANCEL);
        });
    }
}

TEST_F(RMSSettingsTest, TheDialogRefusesATimeConstantOfZeroOrLongerThanTheRecordingWithAMessage) {
    struct Case {
        const char* TimeConstant;
        const char* Threshold;
        bool Accepted;
    };
    // The recording lasts 8000 ms.
    const Case cases[] = {
        {"150", "20", true}, {"8000", "0", true},  {"0", "20", false},  {"", "20", false},
        {"-3", "20", false}, {"8001", "0", false}, {"99999", "0", false}, {"150", "-5", false},
    };
    for (const Case& c : cases) {
        win::MessageBoxRecorder boxes;
        TRMSParamBuffer buffer;
        buffer.TimeConstant = 100;
        buffer.Threshold = 10;
        TRMSParamDialog dialog(frame_, &buffer, 8000);
        bool closed = false;
        const int result = RunDialog(dialog, [&](OWL::TDialog& d) {
            auto& p = static_cast<TRMSParamDialog&>(d);
            p.TimeConstantEdit()->SetText(c.TimeConstant);
            p.ThresholdEdit()->SetText(c.Threshold);
            p.CloseWindow(IDOK);
            closed = !p.IsWindow();
            if (!closed) {
                p.CmCancel();
            }
        });
        SCOPED_TRACE(std::string(c.TimeConstant) + " ms, " + c.Threshold + " uV");
        EXPECT_EQ(closed, c.Accepted);
        EXPECT_EQ(result, c.Accepted ? IDOK : IDCANCEL);
        ASSERT_EQ(boxes.Count(), c.Accepted ? 0u : 1u);
        if (c.Accepted) {
            EXPECT_EQ(buffer.TimeConstant, std::atoi(c.TimeConstant));
            EXPECT_EQ(buffer.Threshold, std::atoi(c.Threshold));
        } else {
            EXPECT_EQ(boxes.Boxes()[0].caption, "RMS Parameters");
            // The refused values never reach the buffer's numbers.
            EXPECT_EQ(buffer.TimeConstant, 100);
            EXPECT_EQ(buffer.Threshold, 10);
        }
    }
}
