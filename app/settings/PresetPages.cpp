// The four pages of the preset sheet: General, EMG, EGN and JVA.

#include "app/settings/PresetPages.h"

#include "app/settings/PresetStrings.h"
#include "app/shell/ProgramStrings.h"
#include "platform/help/Help.h"
#include "platform/win/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using OWL::tdGetData;
using OWL::tdSetData;
using OWL::TTransferDirection;

// Twelve hours, 12 * 3600. CheckLength accepts this value itself and prints it in its range
// message.
constexpr int kLongestRecording = 43200; // seconds
constexpr const char* kNameNotStorable =
    "This name cannot be kept with the settings. Choose another name for this Preset.";

// Clears the whole target first, then copies at most N - 1 characters, so the result ends in a
// zero byte: ten characters copied into a char[8] leave the first seven. `sourceSize` bounds the
// read, so the source needs no terminator within that size. Source and target must not overlap,
// because the clearing would wipe the source.
template <std::size_t N>
void CopyText(char (&target)[N], const char* source, std::size_t sourceSize) {
    std::memset(target, 0, N);
    std::memcpy(target, source, std::min(strnlen(source, sourceSize), N - 1));
}

// The decimal value of the leading digits of at most the first nine
// characters of `text`.
unsigned long LeadingDigits(const std::string& text) {
    // Nine digits give at most 999999999, which fits a 32-bit unsigned long, so the sum cannot
    // overflow. "1000 Hz" gives 1000; an empty text or one that starts with a space or letter
    // gives 0, which the callers treat as no valid number.
    unsigned long value = 0;
    for (const char c : text.substr(0, 9)) {
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    return value;
}

// A box in the indeterminate state counts as not ticked.
std::uint16_t Ticked(const OWL::TCheckBox* box) {
    return box->GetCheck() == BST_CHECKED ? 1 : 0;
}

// Also used for radio buttons. Setting one this way does not clear the others of its group, so a
// caller that moves a selection has to clear the rest itself.
void Tick(OWL::TCheckBox* box, bool on) {
    box->SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
}

// The label names of a muscle channel: its default, the MatScan set's
// second name and, in the jaw set, further names for channels 5 and 8.
struct TLabelNames {
    // Offered, and preselected when the record has no label, if the record's MatScanLabels is 0.
    const char* JawDefault;
    // Listed after the "CH" name, leaving out the one that equals the current label; empty for six
    // of the eight channels.
    std::vector<const char*> JawFurther;
    const char* MatScanDefault;
    const char* MatScanSecond;
};

// `channel` counts from 1 to 8 and is not checked; another value would read outside the table.
const TLabelNames& LabelNames(int channel) {
    static const TLabelNames names[] = {
        {"TA-R", {}, "VM-R", "Ga-R"},
        {"MM-R", {}, "VL-R", "So-R"},
        {"MM-L", {}, "VL-L", "So-L"},
        {"TA-L", {}, "VM-L", "Ga-L"},
        {"SCM-R", {"TP-R", "SCM-R", "TRAP-R"}, "Bf-R", "TA-R"},
        {"DA-R", {}, "ES-R", "Se-R"},
        {"DA-L", {}, "ES-L", "Se-L"},
        {"SCM-L", {"TP-L", "SCM-L", "TRAP-L"}, "Bf-L", "TA-L"},
    };
    return names[channel - 1];
}

} // namespace

// ---------------------------------------------------------------------------
// The page protocol

TPresetPage::TPresetPage(TPresetEditor* sheet, OWL::TResId resId)
    : OWL::TPropertyPage(sheet, resId) {}

// Loads the controls from the shared record whenever the page comes to the front, so changes that
// another page made to the record in the meantime show up here.
int TPresetPage::SetActive() {
    ExchangeRecord(tdSetData);
    return OWL::TPropertyPage::SetActive();
}

// Stores the controls in the record before the base class answers, so the page shown next, and the
// checks that read the record, see what was entered here.
bool TPresetPage::KillActive() {
    ExchangeRecord(tdGetData);
    return OWL::TPropertyPage::KillActive();
}

// The base class has its turn first; then the sheet's help file opens at the topic number that
// HelpContext returns.
void TPresetPage::Help() {
    OWL::TPropertyPage::Help();
    RH_ShowHelp(reinterpret_cast<HWND>(-1), Editor().GetHelpFile().c_str(), HH_HELP_CONTEXT,
                static_cast<DWORD_PTR>(HelpContext()));
}

// Called from the handlers of user input and not from ExchangeRecord, so filling the controls from
// the record is not itself reported as a change.
void TPresetPage::Changed() {
    Editor().PageChanged(*this);
}

// Returns the id of the button pressed, so it serves for questions as well as for plain messages.
// The mask 0xF0 keeps just the icon bits for the beep: MB_YESNO | MB_ICONEXCLAMATION is 0x34 and
// beeps as 0x30.
int TPresetPage::Complain(const std::string& text, UINT type) {
    MessageBeep(type & 0xF0);
    return MessageBox(GetHandle(), text.c_str(),
                      calyra::PresetString(calyra::IDS_PRESET_EDITOR_ERROR).c_str(), type);
}

// ---------------------------------------------------------------------------
// General

TGeneralDialog::TGeneralDialog(TPresetEditor* sheet) : TPresetPage(sheet, kGeneralPageResource) {
    // OWL transfers data between the buffer and the child controls in the order the controls were
    // created, so this order has to match the members of Buffer. The text limits are the sizes of
    // the buffer fields, which keeps typed text within them.
    NameEdit = new OWL::TEdit(this, 25016, sizeof Buffer.Name);
    LengthEdit = new OWL::TEdit(this, 25017, sizeof Buffer.LengthText);
    AutoStopBox = new OWL::TCheckBox(this, 25021);
    InstructionsEdit = new OWL::TEdit(this, 25020, sizeof Buffer.Instructions);
    DisplayButtons = {new OWL::TRadioButton(this, 25018), new OWL::TRadioButton(this, 25027),
                      new OWL::TRadioButton(this, 25019), new OWL::TRadioButton(this, 25014)};
    RateBox = new OWL::TComboBox(this, 25092);
    // The rate box is left out of the buffer transfer; SetupWindow and ExchangeRecord move its
    // list and text by hand.
    RateBox->DisableTransfer();
    SetTransferBuffer(&Buffer);
}

void TGeneralDialog::SetupWindow() {
    TPresetPage::SetupWindow();
    // Without a list of choices the box stays empty, and the rate shows as plain text alone.
    if (Record().RateChoices) {
        RateBox->Transfer(Record().RateChoices, tdSetData);
    }
    RateBox->ShowWindow(SW_SHOW);
    DisplayButtons[3]->ShowWindow(SW_SHOW);
    // Has to come after the list is filled: it writes the record's rate as text over whatever the
    // list transfer selected.
    ExchangeRecord(tdSetData);
}

void TGeneralDialog::ExchangeRecord(TTransferDirection direction) {
    // Property pages get their window when first shown. Until then there are no controls to read
    // or fill, and leaving here keeps the record's values for a page that was not opened.
    if (!IsWindow()) {
        return;
    }
    PresetSheetRecord& record = Record();
    if (direction == tdSetData) {
        CopyText(Buffer.Name, record.Name, sizeof record.Name);
        CopyText(Buffer.LengthText, record.LengthText, sizeof record.LengthText);
        CopyText(Buffer.Instructions, record.Instructions, sizeof record.Instructions);
        Buffer.AutoStop = record.AutoStop;
        Buffer.Sweep = record.ShowSweep;
        Buffer.Overlapped = record.ShowOverlapped;
        Buffer.XY = record.ShowXY;
        Buffer.Levels = record.ShowLevels;
        TransferData(tdSetData);
        // Set as text and not by selection, so a rate that is missing from the list still appears.
        RateBox->SetText(std::to_string(record.SampleRate).c_str());
        RateBox->SetEditSel(0, 0);
        return;
    }
    TransferData(tdGetData);
    if (record.RateChoices) {
        RateBox->Transfer(record.RateChoices, tdGetData);
    }
    // TypedRate keeps the full number because the record has just 16 bits. A typed 70000 is stored
    // as 4464 (70000 - 65536), and CheckTypedRate can still refuse it by looking at TypedRate.
    TypedRate = LeadingDigits(RateBox->GetText());
    record.SampleRate = static_cast<std::uint16_t>(TypedRate);
    CopyText(record.Name, Buffer.Name, sizeof Buffer.Name);
    CopyText(record.LengthText, Buffer.LengthText, sizeof Buffer.LengthText);
    CopyText(record.Instructions, Buffer.Instructions, sizeof Buffer.Instructions);
    record.ShowSweep = Buffer.Sweep;
    record.ShowOverlapped = Buffer.Overlapped;
    record.ShowXY = Buffer.XY;
    record.ShowLevels = Buffer.Levels;
    record.AutoStop = Buffer.AutoStop;
}

LRESULT TGeneralDialog::EvCommand(UINT id, HWND control, UINT code) {
    // Menu and accelerator commands arrive without a control handle, so the test for `control`
    // leaves them to the base class.
    if (control && id == 25092 && code == CBN_SELCHANGE) {
        SampleRateChanged();
        return 0;
    }
    // The notification code is not looked at here; EditChanged decides by the control's modified
    // flag.
    if (control && (id == 25016 || id == 25017 || id == 25020)) {
        EditChanged(static_cast<int>(id));
        return 0;
    }
    return TPresetPage::EvCommand(id, control, code);
}

void TGeneralDialog::SampleRateChanged() {
    // At CBN_SELCHANGE the edit part of the box still shows the old text, so the new rate is read
    // from the selected list entry.
    TypedRate = LeadingDigits(RateBox->GetString(RateBox->GetSelIndex()));
    Record().SampleRate = static_cast<std::uint16_t>(TypedRate);
    Changed();
    CheckSampleRate();
}

void TGeneralDialog::EditChanged(int id) {
    auto* edit = dynamic_cast<OWL::TEdit*>(ChildWithId(id));
    // Typing sets the modified flag, while setting the text from the program clears it, so loading
    // the record into the edits does not count as a change.
    if (edit && edit->IsModified()) {
        Changed();
    }
}

// Runs after a rate is picked from the list. Muscle channels or vibrations call for at least 1000;
// a lower rate is kept if the user confirms it, and is otherwise raised to 1000. Without either of
// them a nonzero rate passes unquestioned.
void TGeneralDialog::CheckSampleRate() {
    PresetSheetRecord& record = Record();
    if (record.SampleRate == 0) {
        Complain(calyra::PresetString(calyra::IDS_ENTER_SAMPLE_RATE));
        return;
    }
    // These flags come from the record, so they reflect the EMG page as it was last stored.
    const bool muscles =
        record.MusclePair14 || record.MusclePair23 || record.MusclePair58 || record.MusclePair67;
    if (record.SampleRate >= 1000 || (!muscles && !record.Vibrations)) {
        return;
    }
    MessageBeep(MB_ICONEXCLAMATION);
    // Not sent through Complain because this box carries the warning title in place of the error
    // title.
    const int answer = MessageBox(
        GetHandle(), calyra::PresetString(calyra::IDS_RATE_WARNING).c_str(),
        calyra::PresetString(calyra::IDS_WARNING).c_str(), MB_YESNO | MB_ICONEXCLAMATION);
    if (answer == IDYES) {
        // Keeping the low rate costs the preset its Interpreter setting, which is switched off
        // here.
        record.Interpreter = 0;
        return;
    }
    record.SampleRate = 1000;
    TypedRate = 1000;
    if (OWL::TComboBoxData* choices = record.RateChoices) {
        // The strings are copied before Clear empties the list, then added again with "1000"
        // marked as selected, so that the box and the stored choices agree with the record.
        const std::vector<std::string> items = choices->GetStrings();
        choices->Clear();
        for (const std::string& item : items) {
            choices->AddString(item.c_str(), item == "1000");
        }
        RateBox->Transfer(choices, tdSetData);
    }
}

// Works on the record, not on the edit control, so ExchangeRecord(tdGetData) has to run first, as
// CanClose does.
bool TGeneralDialog::CheckName() {
    const std::string name(Record().Name, strnlen(Record().Name, sizeof Record().Name));
    if (name.empty()) {
        Complain(calyra::PresetString(calyra::IDS_ENTER_PRESET_NAME));
        return false;
    }
    // The store takes "***" for a section without a preset, and its lines
    // hold no control characters.
    const bool controls = std::any_of(name.begin(), name.end(), [](char c) {
        // Without the cast, a character above 0x7F would be negative where char is signed, and
        // accented letters would be refused as control characters.
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
    if (name == "***" || controls) {
        Complain(kNameNotStorable);
        return false;
    }
    return true;
}

bool TGeneralDialog::CheckLength() {
    // Text after the digits is ignored: "60 s" counts as 60. An empty text gives 0 and is refused,
    // as is 43201.
    const unsigned long seconds =
        LeadingDigits(std::string(Record().LengthText, strnlen(Record().LengthText, 6)));
    if (seconds >= 1 && seconds <= kLongestRecording) {
        return true;
    }
    char text[160];
    // The message string serves as the format and receives one int, the upper limit. A longer
    // result is cut to fit `text`.
    std::snprintf(text, sizeof text, calyra::PresetString(calyra::IDS_SECONDS_RANGE).c_str(),
                  kLongestRecording);
    Complain(text);
    return false;
}

bool TGeneralDialog::CheckTypedRate() {
    // A typed rate must fit the record's 16 bits and cannot be 0.
    if (TypedRate >= 1 && TypedRate <= 0xFFFF) {
        return true;
    }
    Complain(calyra::PresetString(calyra::IDS_ENTER_SAMPLE_RATE));
    return false;
}

// Looks at the whole record, so channels chosen on other pages count too. A count equal to
// InterfaceChannels still passes. CanClose does not include this check.
bool TGeneralDialog::CheckChannelCount() {
    const int count = RecordChannelCount(Record());
    if (count == 0) {
        Complain(calyra::PresetString(calyra::IDS_SELECT_CHANNELS));
        return false;
    }
    if (count > Record().InterfaceChannels) {
        Complain(calyra::PresetString(calyra::IDS_TOO_MANY_CHANNELS));
        return false;
    }
    return true;
}

// The checks read the record and TypedRate, so the controls are stored first. The chain stops at
// the first failure, which means the user sees one message at a time.
bool TGeneralDialog::CanClose() {
    ExchangeRecord(tdGetData);
    return CheckName() && CheckLength() && CheckTypedRate();
}

// ---------------------------------------------------------------------------
// EMG

TEMGDialog::TEMGDialog(TPresetEditor* sheet) : TPresetPage(sheet, kEMGPageResource) {
    for (int i = 0; i < 4; ++i) {
        PairBoxes[static_cast<std::size_t>(i)] = new OWL::TCheckBox(this, 25001 + i);
        // The pair and label boxes stay out of the transfer buffer, which holds the magnification
        // and task buttons; the methods below handle the boxes directly.
        PairBoxes[static_cast<std::size_t>(i)]->DisableTransfer();
    }
    for (int i = 0; i < 8; ++i) {
        LabelBoxes[static_cast<std::size_t>(i)] = new OWL::TComboBox(this, 25030 + i);
        LabelBoxes[static_cast<std::size_t>(i)]->DisableTransfer();
    }
    for (int i = 0; i < 4; ++i) {
        MagnificationButtons[static_cast<std::size_t>(i)] = new OWL::TRadioButton(this, 25105 + i);
    }
    for (int i = 0; i < 3; ++i) {
        TaskButtons[static_cast<std::size_t>(i)] = new OWL::TRadioButton(this, 25048 + i);
    }
    // The buffer is filled here because the base class's SetupWindow transfers it to the controls
    // as soon as the window exists.
    SetMagnificationButtons(Record().EmgMagnification, Buffer.Magnification);
    Buffer.Clench = Record().TaskClench;
    Buffer.Swallow = Record().TaskSwallow;
    Buffer.Other = Record().TaskOther;
    SetTransferBuffer(&Buffer);
}

void TEMGDialog::SetupWindow() {
    TPresetPage::SetupWindow();
    // Same order as PairBoxes; ExchangeRecord and CanClose rely on that order as well.
    const std::uint16_t pairs[] = {Record().MusclePair14, Record().MusclePair23,
                                   Record().MusclePair58, Record().MusclePair67};
    for (int i = 0; i < 4; ++i) {
        PairBoxes[static_cast<std::size_t>(i)]->EnableWindow(true);
        Tick(PairBoxes[static_cast<std::size_t>(i)], pairs[i]);
    }
    FillLabelLists();
    // Has to follow the ticking above, since it reads the boxes and not the record.
    EnableLabels();
    for (int i = 0; i < 8; ++i) {
        LabelBoxes[static_cast<std::size_t>(i)]->Transfer(&LabelLists[static_cast<std::size_t>(i)],
                                                          tdSetData);
    }
}

// Builds the choices for the eight channels with the current label first and selected. In the jaw
// set, channel 5 with the label "SCM-R" lists SCM-R, CH5, TP-R, TRAP-R; in the MatScan set,
// channel 1 with the label "X" lists X, VM-R, Ga-R, CH1.
void TEMGDialog::FillLabelLists() {
    const bool matScan = Record().MatScanLabels != 0;
    for (int channel = 1; channel <= 8; ++channel) {
        OWL::TComboBoxData& list = LabelLists[static_cast<std::size_t>(channel - 1)];
        list.Clear();
        const std::string label(Record().Labels[channel - 1],
                                strnlen(Record().Labels[channel - 1], 11));
        const TLabelNames& names = LabelNames(channel);
        const std::string defaultName = matScan ? names.MatScanDefault : names.JawDefault;
        list.AddString(label.c_str(), true);
        // With no label stored, the empty entry stays first, but the default name added here takes
        // over the selection.
        if (label.empty()) {
            list.AddString(defaultName.c_str(), true);
        } else if (label != defaultName) {
            list.AddString(defaultName.c_str());
        }
        if (matScan) {
            list.AddString(names.MatScanSecond);
        }
        list.AddString(("CH" + std::to_string(channel)).c_str());
        if (!matScan) {
            for (const char* further : names.JawFurther) {
                if (label != further) {
                    list.AddString(further);
                }
            }
        }
    }
}

void TEMGDialog::EnableLabels() {
    // Channels 1 and 4 follow pair 1 + 4, 2 and 3 pair 2 + 3, 5 and 8 pair
    // 5 + 8, 6 and 7 pair 6 + 7.
    static const int pairOfChannel[] = {0, 1, 1, 0, 2, 3, 3, 2};
    for (int i = 0; i < 8; ++i) {
        const OWL::TCheckBox* box = PairBoxes[static_cast<std::size_t>(pairOfChannel[i])];
        LabelBoxes[static_cast<std::size_t>(i)]->EnableWindow(box->GetCheck() == BST_CHECKED);
    }
}

void TEMGDialog::ExchangeRecord(TTransferDirection direction) {
    if (!IsWindow()) {
        return;
    }
    PresetSheetRecord& record = Record();
    // Pointers, so that one loop can serve both directions of the exchange.
    std::uint16_t* pairs[] = {&record.MusclePair14, &record.MusclePair23, &record.MusclePair58,
                              &record.MusclePair67};
    if (direction == tdSetData) {
        for (int i = 0; i < 4; ++i) {
            Tick(PairBoxes[static_cast<std::size_t>(i)], *pairs[i]);
        }
        Tick(TaskButtons[0], record.TaskClench);
        Tick(TaskButtons[1], record.TaskSwallow);
        EnableLabels();
        return;
    }
    // Label texts and the magnification are not stored here; CanClose writes them to the record.
    TransferData(tdGetData);
    for (int i = 0; i < 4; ++i) {
        *pairs[i] = Ticked(PairBoxes[static_cast<std::size_t>(i)]);
    }
    record.TaskClench = Buffer.Clench;
    record.TaskSwallow = Buffer.Swallow;
    record.TaskOther = Buffer.Other;
}

LRESULT TEMGDialog::EvCommand(UINT id, HWND control, UINT code) {
    const bool button = (id >= 25001 && id <= 25004) || (id >= 25048 && id <= 25050) ||
                        (id >= 25105 && id <= 25108);
    if (control && code == BN_CLICKED && button) {
        ButtonClicked(static_cast<int>(id));
        return 0;
    }
    if (control && code == CBN_SELCHANGE && id >= 25030 && id <= 25037) {
        Changed();
        return 0;
    }
    return TPresetPage::EvCommand(id, control, code);
}

void TEMGDialog::ButtonClicked(int id) {
    // The record is changed first and the JVA page then reloads from it. If that page has no
    // window yet, its ExchangeRecord returns at once and the record alone carries the change.
    // Unticking a pair leaves the vibrations as they are.
    const auto clearVibrationsWhenTicked = [this](int pair) {
        if (PairBoxes[static_cast<std::size_t>(pair)]->GetCheck() == BST_CHECKED) {
            Record().Vibrations = 0;
            Editor().GetJVAPage().ExchangeRecord(tdSetData);
        }
    };
    switch (id) {
    case 25001:
        clearVibrationsWhenTicked(0);
        clearVibrationsWhenTicked(1);
        break;
    case 25002:
        clearVibrationsWhenTicked(1);
        break;
    // Pair 5 + 8 and the vibrations use the same amplifier channels, 8 and 11, so ticking one
    // turns off the other; the JVA page does the reverse.
    case 25003:
        clearVibrationsWhenTicked(2);
        break;
    default:
        break;
    }
    Changed();
    EnableLabels();
}

// Stores the page, then makes two checks: the channels of a ticked pair need a label, and the
// chosen amplifier channels must work together with the EGN. Returning false keeps the sheet open,
// though the record already holds the values stored up to then.
bool TEMGDialog::CanClose() {
    PresetSheetRecord& record = Record();
    TransferData(tdGetData);
    record.EmgMagnification = static_cast<std::uint16_t>(MagnificationCode(Buffer.Magnification));
    record.TaskClench = Buffer.Clench;
    record.TaskSwallow = Buffer.Swallow;
    record.TaskOther = Buffer.Other;
    for (int i = 0; i < 8; ++i) {
        LabelBoxes[static_cast<std::size_t>(i)]->Transfer(&LabelLists[static_cast<std::size_t>(i)],
                                                          tdGetData);
    }

    // Ties a flag of the record to the two muscle channels it switches.
    struct TPair {
        std::uint16_t PresetSheetRecord::*Flag;
        int First;
        int Second;
    };
    static const TPair pairs[] = {{&PresetSheetRecord::MusclePair14, 1, 4},
                                  {&PresetSheetRecord::MusclePair23, 2, 3},
                                  {&PresetSheetRecord::MusclePair58, 5, 8},
                                  {&PresetSheetRecord::MusclePair67, 6, 7}};
    // Collected over the whole loop, so the labels of the ticked pairs are all stored and a gap
    // leads to a single message at the end.
    bool complete = true;
    for (std::size_t p = 0; p < 4; ++p) {
        const bool ticked = PairBoxes[p]->GetCheck() == BST_CHECKED;
        record.*pairs[p].Flag = ticked ? 1 : 0;
        // The labels of an unticked pair keep their stored text.
        if (!ticked) {
            continue;
        }
        for (const int channel : {pairs[p].First, pairs[p].Second}) {
            const OWL::TComboBoxData& list = LabelLists[static_cast<std::size_t>(channel - 1)];
            std::string label =
                list.GetSelIndex() >= 0
                    ? list.GetStrings()[static_cast<std::size_t>(list.GetSelIndex())]
                    : std::string();
            // No selection, or an empty selected entry, means the name may have been typed, so the
            // text of the box is used.
            if (label.empty()) {
                label = LabelBoxes[static_cast<std::size_t>(channel - 1)]->GetText();
            }
            // Labels hold at most ten characters: "Masseter left" becomes "Masseter l".
            label = label.substr(0, 10);
            CopyText(record.Labels[channel - 1], label.c_str(), label.size());
            complete = complete && !label.empty();
        }
    }
    if (!complete) {
        Complain(calyra::PresetString(calyra::IDS_SELECT_LABELS));
        return false;
    }

    const std::vector<ChannelList>* sets = Editor().GetChannelSets();
    // Skipped when translations are off or the sheet has no channel sets to compare with.
    if (record.Translations && sets) {
        // Amplifier channels, not muscle channels: pairs 1 + 4 and 2 + 3 together give 4, 7, 5, 6.
        // A channel listed twice does no harm, as the list is just searched for in a set.
        std::vector<int> wanted;
        const std::pair<std::uint16_t, std::pair<int, int>> uses[] = {
            {record.MusclePair14, {4, 7}},
            {record.MusclePair23, {5, 6}},
            {record.MusclePair58, {8, 11}},
            {record.MusclePair67, {9, 10}},
            {record.Vibrations, {11, 8}}};
        for (const auto& [on, channels] : uses) {
            if (on) {
                wanted.push_back(channels.first);
                wanted.push_back(channels.second);
            }
        }
        // One single set has to contain all the wanted channels; two sets that cover them between
        // them do not count. With nothing wanted, the first set already fits.
        const bool fits =
            std::any_of(sets->begin(), sets->end(), [&wanted](const ChannelList& set) {
                return std::all_of(wanted.begin(), wanted.end(),
                                   [&set](int channel) { return set.Contains(channel); });
            });
        if (!fits) {
            const std::string question =
                "This combination of amplifier channels won't work with the EGN." +
                std::string(17, ' ') + "\nWould you like to turn off the EGN?";
            if (Complain(question, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
                return false;
            }
            // The record is changed before the EGN page reloads from it; in the other order the
            // page would show the old tick again.
            record.Translations = 0;
            Editor().GetEGNPage().ExchangeRecord(tdSetData);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// EGN

TEGNDialog::TEGNDialog(TPresetEditor* sheet) : TPresetPage(sheet, kEGNPageResource) {
    TranslationsBox = new OWL::TCheckBox(this, 25007);
    RotationsBox = new OWL::TCheckBox(this, 25008);
    // The ids are not in ascending order. The order here is the creation order, in which the
    // buffer transfer runs.
    const int protocolIds[] = {25087, 25088, 25089, 25093, 25090};
    for (std::size_t i = 0; i < 5; ++i) {
        ProtocolButtons[i] = new OWL::TRadioButton(this, protocolIds[i]);
    }
    MasticationBox = new OWL::TCheckBox(this, 25028);
    SpeechBox = new OWL::TCheckBox(this, 25082);
    // First id of a row's four buttons; row 1, column 2 is 25066. The last row does not continue
    // the steps of four, so ids must not be computed from the first row.
    const int rowIds[] = {25060, 25064, 25068, 25072, 25076, 25083};
    for (std::size_t row = 0; row < 6; ++row) {
        for (std::size_t c = 0; c < 4; ++c) {
            Grid[row][c] = new OWL::TRadioButton(this, rowIds[row] + static_cast<int>(c));
        }
    }
    // Must happen before the window is set up, when the base class transfers the buffer to the
    // controls.
    BufferFromRecord();
    SetTransferBuffer(&Buffer);
}

void TEGNDialog::BufferFromRecord() {
    const PresetSheetRecord& record = Record();
    Buffer.Translations = record.Translations;
    Buffer.Rotations = record.Rotations;
    Buffer.FreewaySpace = record.FreewaySpace;
    Buffer.JTTens = record.JTTens;
    Buffer.Rom = record.Rom;
    Buffer.Velocity = record.Velocity;
    Buffer.Other = record.EgnOther;
    Buffer.Mastication = record.Mastication;
    Buffer.Speech = record.Speech;
    // The order of the grid rows: the first three belong to the translations, the last three to
    // the rotations. ExchangeRecord writes them back by the same indexes.
    const std::uint16_t codes[] = {record.VerticalMagnification,   record.APMagnification,
                                   record.LateralMagnification,    record.FrontalMagnification,
                                   record.HorizontalMagnification, record.SagittalMagnification};
    for (std::size_t row = 0; row < 6; ++row) {
        SetMagnificationButtons(codes[row], Buffer.Grid[row]);
    }
}

void TEGNDialog::SetupWindow() {
    TPresetPage::SetupWindow();
    for (OWL::TCheckBox* box : {TranslationsBox, RotationsBox, MasticationBox, SpeechBox}) {
        box->EnableWindow(true);
    }
}

void TEGNDialog::ExchangeRecord(TTransferDirection direction) {
    if (!IsWindow()) {
        return;
    }
    if (direction == tdSetData) {
        BufferFromRecord();
        TransferData(tdSetData);
        return;
    }
    PresetSheetRecord& record = Record();
    TransferData(tdGetData);
    record.Translations = Buffer.Translations;
    record.Rotations = Buffer.Rotations;
    record.FreewaySpace = Buffer.FreewaySpace;
    record.JTTens = Buffer.JTTens;
    record.Rom = Buffer.Rom;
    record.Velocity = Buffer.Velocity;
    record.EgnOther = Buffer.Other;
    record.Mastication = Buffer.Mastication;
    record.Speech = Buffer.Speech;
    // Codes of a group that is off keep their values.
    if (record.Translations) {
        record.VerticalMagnification =
            static_cast<std::uint16_t>(MagnificationCode(Buffer.Grid[0]));
        record.APMagnification = static_cast<std::uint16_t>(MagnificationCode(Buffer.Grid[1]));
        record.LateralMagnification = static_cast<std::uint16_t>(MagnificationCode(Buffer.Grid[2]));
    }
    // Tests the flag stored a few lines above, so a group unticked just now already keeps its old
    // codes, even if its buttons were moved before.
    if (record.Rotations) {
        record.FrontalMagnification = static_cast<std::uint16_t>(MagnificationCode(Buffer.Grid[3]));
        record.HorizontalMagnification =
            static_cast<std::uint16_t>(MagnificationCode(Buffer.Grid[4]));
        record.SagittalMagnification =
            static_cast<std::uint16_t>(MagnificationCode(Buffer.Grid[5]));
    }
}

LRESULT TEGNDialog::EvCommand(UINT id, HWND control, UINT code) {
    // 25060 to 25079 are the first five grid rows of four buttons, 25083 to 25086 the sixth.
    const bool button = id == 25007 || id == 25008 || id == 25028 || id == 25082 ||
                        (id >= 25087 && id <= 25090) || id == 25093 ||
                        (id >= 25060 && id <= 25079) || (id >= 25083 && id <= 25086);
    if (control && code == BN_CLICKED && button) {
        ButtonClicked(static_cast<int>(id));
        return 0;
    }
    return TPresetPage::EvCommand(id, control, code);
}

// Keeps a chain of dependence: speech needs mastication, and mastication needs translations.
// Ticking speech with the others off ticks all three; unticking translations clears the other two;
// unticking mastication clears speech but leaves translations. Just the boxes change here, and the
// record follows when the page is left or closed.
void TEGNDialog::ButtonClicked(int id) {
    if (id == 25007 && TranslationsBox->GetCheck() != BST_CHECKED) {
        Tick(MasticationBox, false);
        Tick(SpeechBox, false);
    } else if (id == 25028) {
        if (MasticationBox->GetCheck() == BST_CHECKED) {
            Tick(TranslationsBox, true);
        } else {
            Tick(SpeechBox, false);
        }
    } else if (id == 25082 && SpeechBox->GetCheck() == BST_CHECKED) {
        Tick(TranslationsBox, true);
        Tick(MasticationBox, true);
    }
    Changed();
}

// Nothing on this page can be refused, so closing just stores it.
bool TEGNDialog::CanClose() {
    ExchangeRecord(tdGetData);
    return true;
}

// ---------------------------------------------------------------------------
// JVA

TJVADialog::TJVADialog(TPresetEditor* sheet) : TPresetPage(sheet, kJVAPageResource) {
    VibrationsBox = new OWL::TCheckBox(this, 25010);
    // Off, slow, normal and clench, as ExchangeRecord and ButtonClicked index them; the ids of
    // slow and normal are not in ascending order.
    const int metronomeIds[] = {25022, 25024, 25023, 25052};
    for (std::size_t i = 0; i < 4; ++i) {
        MetronomeButtons[i] = new OWL::TRadioButton(this, metronomeIds[i]);
    }
    for (int i = 0; i < 4; ++i) {
        MagnificationButtons[static_cast<std::size_t>(i)] = new OWL::TRadioButton(this, 25105 + i);
    }
    SetTransferBuffer(&Buffer);
}

void TJVADialog::SetupWindow() {
    TPresetPage::SetupWindow();
    // The constructor leaves the buffer unfilled, so the record is loaded here, after the base
    // class's own transfer.
    ExchangeRecord(tdSetData);
}

void TJVADialog::ExchangeRecord(TTransferDirection direction) {
    if (!IsWindow()) {
        return;
    }
    PresetSheetRecord& record = Record();
    if (direction == tdSetData) {
        Buffer.Vibrations = record.Vibrations;
        Buffer.Off = record.MetronomeOff;
        Buffer.Slow = record.MetronomeSlow;
        Buffer.Normal = record.MetronomeNormal;
        Buffer.Clench = record.MetronomeClench;
        SetMagnificationButtons(record.JvaMagnification, Buffer.Magnification);
        TransferData(tdSetData);
        // Without vibrations no metronome is offered: the normal one shows unticked.
        if (VibrationsBox->GetCheck() != BST_CHECKED) {
            // Changes the button and not the record; the record takes it over at the next
            // tdGetData.
            Tick(MetronomeButtons[2], false);
        }
        EnableMetronome();
        return;
    }
    TransferData(tdGetData);
    record.Vibrations = Buffer.Vibrations;
    record.MetronomeOff = Buffer.Off;
    record.MetronomeSlow = Buffer.Slow;
    record.MetronomeNormal = Buffer.Normal;
    record.MetronomeClench = Buffer.Clench;
    record.JvaMagnification = static_cast<std::uint16_t>(MagnificationCode(Buffer.Magnification));
}

// Goes by the record and not by the tick box, so Vibrations must be stored before this is called.
void TJVADialog::EnableMetronome() {
    VibrationsBox->EnableWindow(true);
    const bool vibrations = Record().Vibrations != 0;
    for (OWL::TRadioButton* button : MetronomeButtons) {
        button->EnableWindow(vibrations);
    }
}

LRESULT TJVADialog::EvCommand(UINT id, HWND control, UINT code) {
    const bool button =
        id == 25010 || id == 25022 || id == 25023 || id == 25024 || (id >= 25105 && id <= 25108);
    if (control && code == BN_CLICKED && button) {
        ButtonClicked(static_cast<int>(id));
        return 0;
    }
    return TPresetPage::EvCommand(id, control, code);
}

void TJVADialog::ButtonClicked(int id) {
    if (id == 25010) {
        if (VibrationsBox->GetCheck() == BST_CHECKED) {
            // Both flags are set before the EMG page reloads, so it shows pair 5 + 8 unticked and
            // its two label boxes disabled. If that page has no window yet, it picks the change up
            // from the record later.
            Record().Vibrations = 1;
            Record().MusclePair58 = 0; // amplifier channels 8 and 11 are shared
            Editor().GetEMGPage().ExchangeRecord(tdSetData);
        } else {
            // Without vibrations the metronome goes back to off. The other three are cleared one
            // by one because setting a radio button from the program does not clear its
            // neighbours.
            Tick(MetronomeButtons[0], true);
            Tick(MetronomeButtons[1], false);
            Tick(MetronomeButtons[2], false);
            Tick(MetronomeButtons[3], false);
            Record().Vibrations = 0;
        }
    }
    Changed();
    // Comes last because it reads the Vibrations flag set above.
    EnableMetronome();
}

bool TJVADialog::CanClose() {
    ExchangeRecord(tdGetData);
    return true;
}
