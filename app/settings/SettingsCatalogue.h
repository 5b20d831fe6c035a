#pragma once

// The sections of the settings store, one reader and one writer per group,
// used by CALYRAApp::ReadSettings and CALYRAApp::SaveSettings in their
// fixed orders. Each reader applies the group's defaults and clamps.

#include <string>
#include <vector>

class CALYRAApp;
namespace VCL {
class TCustomIniFile;
}

namespace calyra {

// The maker's web addresses, the defaults of section "CALYRA".
extern const char* const kDefaultHomePage;
extern const char* const kDefaultInstaCalPage;
extern const char* const kDefaultVideoPage;
extern const char* const kDefaultHelpDeskPage;
extern const char* const kDefaultWebPage;
extern const char* const kDefaultAccountSetupPage;
// Former addresses that a read replaces by today's default.
extern const char* const kFormerHelpDeskPage;
extern const char* const kFormerWebPage;

// Reading, in CALYRAApp::ReadSettings' order.
void ReadHardware(CALYRAApp& app, VCL::TCustomIniFile& store);
void ReadLinkSetup(CALYRAApp& app);
void ReadFoldersAndHelp(CALYRAApp& app, VCL::TCustomIniFile& store);
void ReadProgramValues(CALYRAApp& app, VCL::TCustomIniFile& store);
void ReadMasticationThresholds(VCL::TCustomIniFile& store);
void ReadColorSchemes(CALYRAApp& app, VCL::TCustomIniFile& store);
// Adds the section's "<prefix>1", "<prefix>2", ... to `list` (stops at the
// first empty one; texts already listed are not added again).
void ReadTextList(VCL::TCustomIniFile& store, const std::string& section, const std::string& prefix,
                  std::vector<std::string>& list);
void ReadFonts(VCL::TCustomIniFile& store);
void ReadDisplaySwitches(CALYRAApp& app, VCL::TCustomIniFile& store);
void ReadMargins(CALYRAApp& app, VCL::TCustomIniFile& store);
void ReadPrintTemplates(CALYRAApp& app, VCL::TCustomIniFile& store);
void ReadImagePath(CALYRAApp& app, VCL::TCustomIniFile& store);

// Writing, in CALYRAApp::SaveSettings' order.
void SaveProgramTexts(const CALYRAApp& app, VCL::TCustomIniFile& store);
void SaveMasticationThresholds(VCL::TCustomIniFile& store);
void SaveHardware(const CALYRAApp& app, VCL::TCustomIniFile& store);
void SaveColorScheme(const CALYRAApp& app);
// Erases the section, then writes the list as "<prefix>1", ...
void SaveTextList(VCL::TCustomIniFile& store, const std::string& section, const std::string& prefix,
                  const std::vector<std::string>& list);
void SaveProgramSwitches(const CALYRAApp& app, VCL::TCustomIniFile& store);
void SaveMargins(const CALYRAApp& app, VCL::TCustomIniFile& store);
void SaveImageLibraries(const CALYRAApp& app, VCL::TCustomIniFile& store);
// Each template into "PrintTemplate<n>" (erased first). A template with
// more page orientations than its section holds is stored without the
// last ones and named on the standard error; false then.
bool SavePrintTemplates(const CALYRAApp& app, VCL::TCustomIniFile& store);
void SaveFonts(VCL::TCustomIniFile& store);

} // namespace calyra
