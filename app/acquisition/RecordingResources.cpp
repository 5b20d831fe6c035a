/*
 * Registers the menu and the accelerator table of an armed preset under one shared id, which
 * OnSelectPreset uses both to set the frame's menu and to load its keys.
 */
#include "app/acquisition/RecordingResources.h"

#include "platform/win/WinMessages.h"

namespace calyra {

void AddRecordingResources(win::ResourceModule& resources) {
    using Item = win::MenuItemTemplate;
    resources.AddMenu(IDM_RECORDING,
                      {{
                          Item::Popup("&File", {Item::Item("&Quit", kCmQuit), Item::Item("&Save", kCmSave)}),
                          Item::Popup("&Record", {Item::Item("S&tart", kCmStart),
                                                  Item::Item("&Edit...", kCmEditArmedPreset), Item::Separator(),
                                                  Item::Item("&Next Preset\tF9", kCmNextPreset),
                                                  Item::Item("&Previous Preset\tF8", kCmPreviousPreset)}),
                          Item::Popup("&Help", {Item::Item("&Contents", 7001), Item::Item("&Using help", 7002),
                                                Item::Item("&Mastication", 7008)}),
                      }});
    // The F8 and F9 in the menu texts are labels only; these entries make the keys send the
    // commands, so a change of key belongs in both places.
    resources.AddAccelerators(IDM_RECORDING, {{FVIRTKEY, VK_F8, static_cast<WORD>(kCmPreviousPreset)},
                                              {FVIRTKEY, VK_F9, static_cast<WORD>(kCmNextPreset)}});
}

} // namespace calyra
