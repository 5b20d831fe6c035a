// The main program with one change made for the stop tests: once it runs,
// the recording named on the command line gets a new description, as a
// user's edit would give it, so it has changes that are not stored. It then
// writes "changed" on standard output. Everything else is the program's
// own entry (ProgramMain).

#include "app/shell/CALYRAApp.h"
#include "app/shell/ProgramMain.h"
#include "docview/DataDocument.h"
#include "platform/owl/DocView.h"

#include <cstdio>

int main(int argc, char** argv) {
    return calyra::ProgramMain(argc, argv, [](CALYRAApp& app) {
        bool changed = false;
        if (OWL::TDocManager* manager = app.GetDocManager()) {
            for (OWL::TDocument* doc : manager->GetDocList()) {
                if (auto* trace = dynamic_cast<TDataDocument*>(doc)) {
                    trace->SetDescription("Changed before the end");
                    changed = trace->IsDirty();
                }
            }
        }
        std::puts(changed ? "changed" : "unchanged");
        std::fflush(stdout);
    });
}
