#pragma once

// What the print-all command of the MDI client prints and with which
// header: the order of the windows on the page (top to bottom, then left
// to right within a row), the header line, the sequence stamp, the print
// template that best fits the open views, and the commands that open the
// views a template needs.

#include "app/reports/PrintTemplate.h"
#include "platform/owl/Module.h"
#include "platform/owl/Window.h"

#include <ctime>
#include <string>
#include <vector>

namespace calyra {

// Where a window with screen rectangle `rect` goes among the windows
// already listed at `listed`: before the first one that lies lower, or
// that has the same top and whose left edge plus 10 is not less than its
// own; otherwise at the end.
std::size_t PrintOrderPosition(const std::vector<OWL::TRect>& listed, const OWL::TRect& rect);

// Inserts `window` into `list` at its place by position; a null or
// minimized window is left out.
void InsertByPosition(std::vector<OWL::TWindow*>& list, OWL::TWindow* window);

// The header line: "Printed by <doctor>" (the doctor name's first "&&"
// printed as "&") and four blanks; with a recording, "Patient: <name>"
// and two blanks when there is a name, then "Recorded on <date>";
// without one, "    Patient: <name>" when there is a name.
std::string PrintHeaderLine(const OWL::TModule& strings, const std::string& doctorName,
                            const std::string& patientName, const std::string* recordingDate);

// Empty, or with `sequence` the time of day as "%02d%02d%02d".
std::string PrintStamp(bool sequence, const std::tm& now);

// A window as the template choice sees it: its caption and whether it is
// minimized.
struct TPrintedWindow {
    std::string Caption;
    bool Minimized = false;
};

// The template whose regions best fit the windows: each window whose
// caption names a region scores 2 (1 when minimized) and 10 more when its
// caption holds "Sweep"; the template's region count is taken off. The
// matched template with the highest score (the first of equal ones) when
// that score is 0 or more; otherwise null.
const TPrintTemplate* ChooseBestTemplate(const std::vector<TPrintTemplate>& templates,
                                         const std::vector<TPrintedWindow>& windows);

// ---- Mastication views on paper.

// The views of a mastication analysis that print four to a page.
enum class TMasticationPrintKind { None, Pattern, Summary };

// The kind of a view by its name: the average chewing pattern view is
// named by the program's string 1197 "Average Chewing Pattern", the summary
// by string 1199 "ACP Summary", followed by " - " and its title when it has
// one. Every other name (the pattern sweep's among them) is None.
TMasticationPrintKind MasticationPrintKind(const OWL::TModule& strings, const std::string& viewName);

// A mastication view found among the open documents.
struct TMasticationPrintView {
    TMasticationPrintKind Kind = TMasticationPrintKind::None;
    bool LeftSide = false;
    OWL::TWindow* Window = nullptr;
};

// With exactly one of each of the four (left pattern, right pattern, left
// summary, right summary), their windows ordered by position; otherwise
// none.
std::vector<OWL::TWindow*> FourMasticationViews(const std::vector<TMasticationPrintView>& views);

// The print template a mastication recording uses: the one named exactly
// "Mastication", or null.
const TPrintTemplate* MasticationTemplate(const std::vector<TPrintTemplate>& templates);

// The commands to send a window so that the views `tpl` needs are open, in
// the order they are sent (a region may send its command more than once).
std::vector<UINT> TemplateViewCommands(const OWL::TModule& strings, const TPrintTemplate& tpl);

} // namespace calyra
