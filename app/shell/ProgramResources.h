#pragma once

// The program's menus and dialogs, built in code with the numbers the
// program's commands use.

#include "platform/win/Resources.h"

namespace calyra {

// Menu of the patient mode: the main window's menu at start-up.
constexpr UINT IDM_PATIENT_MODE = 50;
void AddProgramResources(win::ResourceModule& resources);

} // namespace calyra
