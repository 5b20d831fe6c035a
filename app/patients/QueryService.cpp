#include "app/patients/QueryService.h"

#include "app/patients/QueryServer.h"
#include "app/shell/CALYRAApp.h"
#include "database/FirebirdDatabase.h"

namespace calyra {

TQueryService::TQueryService(CALYRAApp& app) : App(app) {
    Server = std::make_unique<query::QueryServer>(
        // Only a database attached at the program's schema version answers:
        // not one still being connected, nor an older one waiting for its
        // upgrade.
        [&app]() -> FirebirdDatabase* {
            return app.Database != nullptr && app.Database->IsCurrent() ? app.Database : nullptr;
        },
        // The setting is read for each query, so turning it off takes
        // effect at once.
        [this]() -> query::QueryControl* { return query::QueryControlAllowedSetting() ? this : nullptr; });
}

TQueryService::~TQueryService() = default;

bool TQueryService::Listen() {
    return Listening() || Server->Listen(kProgramQueryName);
}

bool TQueryService::Listening() const {
    return !Server->SocketPath().empty();
}

std::string TQueryService::SocketPath() const {
    return Server->SocketPath();
}

bool TQueryService::OpenTrace(int traceNumber) {
    return App.OpenQueriedTrace(traceNumber);
}

bool TQueryService::OpenSummary(int summaryNumber) {
    return App.OpenQueriedSummary(summaryNumber);
}

bool TQueryService::CloseTrace() {
    return App.CloseQueriedTrace();
}

bool TQueryService::CopyView(int viewIndex, int width, int height) {
    return App.CopyQueriedView(viewIndex, width, height);
}

} // namespace calyra
