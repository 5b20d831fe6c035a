#pragma once

// TPresetEditor: the "Preset Properties" sheet. Its four pages (General,
// JVA, EMG, EGN) show and change one PresetSheetRecord that the caller
// owns; the sheet never touches a preset itself. A page loads its controls
// from the record when it becomes the shown page, stores them back when it
// is left, and checks them before it may be left. One page refreshes
// another through that page's ExchangeRecord towards the controls.

#include "app/settings/PresetSheetRecord.h"
#include "platform/owl/PropertySheet.h"

#include <string>
#include <vector>

class TGeneralDialog;
class TJVADialog;
class TEMGDialog;
class TEGNDialog;

// Help topics of the sheet and its pages.
constexpr int kSheetHelpContext = 113;
constexpr int kGeneralHelpContext = 134;
constexpr int kJVAHelpContext = 133;
constexpr int kEMGHelpContext = 131;
constexpr int kEGNHelpContext = 130;

// Dialog resources of the pages.
constexpr int kEMGPageResource = 4096;
constexpr int kEGNPageResource = 4097;
constexpr int kJVAPageResource = 4098;
constexpr int kGeneralPageResource = 4099;

class TPresetEditor : public OWL::TPropertySheet {
public:
    // `channelSets` (may be null): the channel sets of the acquisition
    // units that carry the jaw tracker; the EMG page checks the chosen
    // amplifier channels against them.
    TPresetEditor(OWL::TWindow* parent, PresetSheetRecord& record, const std::string& helpFile,
                  const std::vector<ChannelList>* channelSets, OWL::TModule* module = nullptr);

    static const OWL::TResponseTable<TPresetEditor> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // F1 on the sheet: the sheet's help topic.
    LRESULT EvHelp(WPARAM, LPARAM);

    PresetSheetRecord& GetRecord() const { return Record; }
    const std::string& GetHelpFile() const { return HelpFile; }
    const std::vector<ChannelList>* GetChannelSets() const { return ChannelSets; }

    TGeneralDialog& GetGeneralPage() const { return *General; }
    TJVADialog& GetJVAPage() const { return *JVA; }
    TEMGDialog& GetEMGPage() const { return *EMG; }
    TEGNDialog& GetEGNPage() const { return *EGN; }

protected:
    // Centres the sheet over its parent.
    void SetupWindow() override;
    // The channels are chosen on the other pages: their count is checked
    // when the sheet ends with OK, not when the General page is left.
    bool CanFinish() override;

private:
    PresetSheetRecord& Record;
    std::string HelpFile;
    const std::vector<ChannelList>* ChannelSets;
    TGeneralDialog* General;
    TJVADialog* JVA;
    TEMGDialog* EMG;
    TEGNDialog* EGN;
};

// The sheet's page templates in the program's module.
void AddPresetSheetResources(win::ResourceModule& resources);

// A magnification row's code from its four buttons' states (1X, 2X, 5X,
// 10X): the highest ticked button wins, none gives 0.
int MagnificationCode(const std::uint16_t* buttons);
// The four button states of a code: 2X for 16, 5X for 32, 10X for 48,
// 1X for anything else.
void SetMagnificationButtons(int code, std::uint16_t* buttons);
