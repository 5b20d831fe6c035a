#pragma once

// The pages of the preset sheet (TPresetEditor). Each exchanges its
// controls with the sheet's record: towards the controls (tdSetData) when
// it is shown or another page refreshes it, towards the record (tdGetData)
// when it is left. A page whose window does not exist yet exchanges
// nothing: it shows the record when it is first shown.

#include "app/settings/PresetEditor.h"
#include "platform/owl/CheckBox.h"
#include "platform/owl/ComboBox.h"
#include "platform/owl/PropertySheet.h"

#include <array>
#include <cstdint>

class TPresetPage : public OWL::TPropertyPage {
public:
    TPresetPage(TPresetEditor* sheet, OWL::TResId resId);

    virtual void ExchangeRecord(OWL::TTransferDirection direction) = 0;
    int SetActive() override;
    bool KillActive() override;
    // The sheet's Help button: the page's help topic.
    void Help() override;
    virtual int HelpContext() const = 0;

protected:
    TPresetEditor& Editor() const { return *static_cast<TPresetEditor*>(GetSheet()); }
    PresetSheetRecord& Record() const { return Editor().GetRecord(); }
    // The sheet's PageChanged for this page.
    void Changed();
    // A beep and a message box owned by the page, captioned "Preset Editor Error".
    int Complain(const std::string& text, UINT type = MB_OK | MB_ICONEXCLAMATION);
};

#pragma pack(push, 1)
struct TGeneralTransfer {
    char Name[16];
    char LengthText[6];
    std::uint16_t AutoStop;
    char Instructions[257];
    std::uint16_t Sweep;
    std::uint16_t Overlapped;
    std::uint16_t XY;
    std::uint16_t Levels;
};
struct TEMGTransfer {
    std::uint16_t Magnification[4];
    std::uint16_t Clench;
    std::uint16_t Swallow;
    std::uint16_t Other;
};
struct TEGNTransfer {
    std::uint16_t Translations;
    std::uint16_t Rotations;
    std::uint16_t FreewaySpace;
    std::uint16_t JTTens;
    std::uint16_t Rom;
    std::uint16_t Velocity;
    std::uint16_t Other;
    std::uint16_t Mastication;
    std::uint16_t Speech;
    std::uint16_t Grid[6][4]; // Vertical, A/P, Lateral, Frontal, Horizontal, Sagittal
};
struct TJVATransfer {
    std::uint16_t Vibrations;
    std::uint16_t Off;
    std::uint16_t Slow;
    std::uint16_t Normal;
    std::uint16_t Clench;
    std::uint16_t Magnification[4];
};
#pragma pack(pop)

class TGeneralDialog : public TPresetPage {
public:
    explicit TGeneralDialog(TPresetEditor* sheet);
    int HelpContext() const override { return kGeneralHelpContext; }

    // The controls' notifications this page reacts to.
    LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;

    void ExchangeRecord(OWL::TTransferDirection direction) override;
    bool CanClose() override;

    void SampleRateChanged();
    void EditChanged(int id);
    void CheckSampleRate();
    bool CheckName();
    bool CheckLength();
    bool CheckTypedRate();
    bool CheckChannelCount();

    OWL::TEdit* NameEdit;
    OWL::TEdit* LengthEdit;
    OWL::TCheckBox* AutoStopBox;
    OWL::TEdit* InstructionsEdit;
    std::array<OWL::TRadioButton*, 4> DisplayButtons; // Sweep, Overlapped, X / Y, Levels
    OWL::TComboBox* RateBox;

protected:
    void SetupWindow() override;

private:
    TGeneralTransfer Buffer{};
    // The rate as typed, before it is kept in 16 bits.
    unsigned long TypedRate = 0;
};

class TEMGDialog : public TPresetPage {
public:
    explicit TEMGDialog(TPresetEditor* sheet);
    int HelpContext() const override { return kEMGHelpContext; }

    // The controls' notifications this page reacts to.
    LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;

    void ExchangeRecord(OWL::TTransferDirection direction) override;
    bool CanClose() override;

    void ButtonClicked(int id);
    void FillLabelLists();
    void EnableLabels();
    const OWL::TComboBoxData& GetLabelList(int channel) const {
        return LabelLists[static_cast<std::size_t>(channel - 1)];
    }

    std::array<OWL::TCheckBox*, 4> PairBoxes;  // 1 + 4, 2 + 3, 5 + 8, 6 + 7
    std::array<OWL::TComboBox*, 8> LabelBoxes; // muscle channels 1 to 8
    std::array<OWL::TRadioButton*, 4> MagnificationButtons;
    std::array<OWL::TRadioButton*, 3> TaskButtons; // Clench, Swallow, Other

protected:
    void SetupWindow() override;

private:
    TEMGTransfer Buffer{};
    std::array<OWL::TComboBoxData, 8> LabelLists;
};

class TEGNDialog : public TPresetPage {
public:
    explicit TEGNDialog(TPresetEditor* sheet);
    int HelpContext() const override { return kEGNHelpContext; }

    // The controls' notifications this page reacts to.
    LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;

    void ExchangeRecord(OWL::TTransferDirection direction) override;
    bool CanClose() override;
    void ButtonClicked(int id);

    OWL::TCheckBox* TranslationsBox;
    OWL::TCheckBox* RotationsBox;
    std::array<OWL::TRadioButton*, 5>
        ProtocolButtons; // Freeway Space, JT/TENS, ROM, Velocity, Other
    OWL::TCheckBox* MasticationBox;
    OWL::TCheckBox* SpeechBox;
    std::array<std::array<OWL::TRadioButton*, 4>, 6> Grid;

protected:
    void SetupWindow() override;

private:
    void BufferFromRecord();
    TEGNTransfer Buffer{};
};

class TJVADialog : public TPresetPage {
public:
    explicit TJVADialog(TPresetEditor* sheet);
    int HelpContext() const override { return kJVAHelpContext; }

    // The controls' notifications this page reacts to.
    LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;

    void ExchangeRecord(OWL::TTransferDirection direction) override;
    bool CanClose() override;
    void ButtonClicked(int id);
    void EnableMetronome();

    OWL::TCheckBox* VibrationsBox;
    std::array<OWL::TRadioButton*, 4> MetronomeButtons; // Off, Slow, Normal, Clench
    std::array<OWL::TRadioButton*, 4> MagnificationButtons;

protected:
    void SetupWindow() override;

private:
    TJVATransfer Buffer{};
};
