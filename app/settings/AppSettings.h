#pragma once

// The settings unit's free functions: the shared printer factory and the
// weekly web page's schedule. The settings themselves are members of the
// application object (CALYRAApp::LoadSettings and its neighbours).

#include "app/settings/SettingsPaths.h"
#include "platform/owl/Printer.h"

#include <memory>

// A printer object for the default printer; with no printer installed it
// prints to a PDF file of the user's choice. The caller owns it.
std::unique_ptr<OWL::TPrinter> CreatePrinter();

// True when the weekly web page is due on day `today` (a day number of
// TodayDayNumber): seven days or more after the day recorded in the value
// "Date" of the program key's "\Info", or when none is recorded. A due page
// records `today` as its last showing.
bool IsWeeklyPageDue(int today = calyra::TodayDayNumber());
