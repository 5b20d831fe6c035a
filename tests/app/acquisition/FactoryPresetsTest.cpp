// Every preset the program ships with arms and records on the simulated
// board: the board's unit holds all of its channels (so the preset sheet
// does not ask to turn the jaw tracker off), and the recording fills.

#include "tests/app/acquisition/RecordingTestSupport.h"

#include "app/acquisition/MeasurementDialogs.h"
#include "app/settings/Preset.h"
#include "app/settings/PresetSheetRecord.h"
#include "app/shell/MessageDialogs.h"
#include "app/shell/ShellForm.h"
#include "data/RawDataFile.h"
#include "platform/vcl/IniFiles.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace rectest;

// The presets of both lists of a shipped factory file.
std::vector<std::shared_ptr<TPreset>> ShippedPresets(const char* name) {
    const std::filesystem::path file =
        std::filesystem::path(std::getenv("CALYRA_SOURCE_DIR")) / "app/settings/factory" / name;
    VCL::TIniFile store(file.string());
    std::vector<std::shared_ptr<TPreset>> presets;
    for (const char* prefix : {"Preset", "PresetM"}) {
        for (int n = 1;; ++n) {
            const std::string section = prefix + std::to_string(n);
            const std::string title = store.ReadString(section, "Name", "");
            if (title.empty()) {
                break;
            }
            auto preset =
                std::make_shared<TPreset>(151 + static_cast<int>(presets.size()), title.c_str());
            EXPECT_TRUE(preset->Read(store, section)) << name << " " << section;
            preset->SetEnabled(true);
            presets.push_back(preset);
        }
    }
    return presets;
}

class FactoryPresetsTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        // The measurements a recording asks for are answered: the maximum
        // opening, the chewing information, the jaw tracker's zeroing and
        // the quick scan of a joint-vibration recording.
        Previous = OWL::SetDialogDriver([](OWL::TDialog& dialog) {
            if (auto* zeroing = dynamic_cast<TEGNCalibrationDlg*>(&dialog)) {
                zeroing->CmOk();
            } else if (auto* opening = dynamic_cast<TMaxOpenDialog*>(&dialog)) {
                opening->Edit()->SetText("40");
                opening->CmOk();
            } else {
                dialog.CloseWindow(IDOK);
            }
        });
        PreviousForm = SetShellFormDriver([](TShellForm& form) {
            auto& scan = dynamic_cast<TQuickScanForm&>(form);
            scan.MaxOpenEdit->setText("40");
            scan.DeflectionEdit->setText("0");
            scan.OKButtonClick();
        });
    }
    void TearDown() override {
        SetShellFormDriver(PreviousForm);
        OWL::SetDialogDriver(Previous);
        RecordingTest::TearDown();
    }

    OWL::TDialogDriver Previous;
    TShellFormDriver PreviousForm;
};

TEST_F(FactoryPresetsTest, EveryShippedPresetArmsAndRecordsOnTheSimulatedBoard) {
    for (const char* name : {"CALYRA.INI", "CALYRAZQV.INI"}) {
        for (const auto& preset : ShippedPresets(name)) {
            OwnPresets.push_back(preset);
        }
    }
    ASSERT_GE(OwnPresets.size(), 7u);
    SelectPatient();
    ASSERT_FALSE(App->JawTrackerChannelSets.empty());

    for (const auto& preset : OwnPresets) {
        SCOPED_TRACE(preset->GetName());
        // One unit records every channel of the preset together.
        bool together = false;
        for (const ChannelList& set : App->JawTrackerChannelSets) {
            bool all = true;
            for (int slot = 0; slot < preset->GetNumChannels(); ++slot) {
                const int number = preset->GetChannel(slot).ChannelNumber();
                all = all && (number == 255 || set.Contains(number));
            }
            together = together || all;
        }
        EXPECT_TRUE(together);

        Arm(*preset);
        ASSERT_EQ(App->Mode, CALYRAApp::mdRealTime);
        ASSERT_NE(App->CurrentPreset, nullptr);
        EXPECT_EQ(App->CurrentPreset->GetName(), preset->GetName());
        Command(kStart);
        ASSERT_TRUE(App->RealTimeRunning);
        ExpectBoardFillsTheRecording(preset->GetSampleRate(), 500);
        EXPECT_EQ(Boxes->Count(), 0u);
        Send(kAbandon);
        EXPECT_FALSE(App->RealTimeRunning);
    }
}

} // namespace
