#pragma once

// The program's query server for practice-management software. It is made
// with the first database the program holds and serves until the program
// ends: each query is answered from the database connected at that moment
// (none is answered while no database is connected), and the practice
// software's commands run only while the user allows them (the per-user
// setting "\Query\AllowControl").

#include "app/patients/QueryAnswers.h"

#include <memory>
#include <string>

class CALYRAApp;

namespace calyra::query {
class QueryServer;
}

namespace calyra {

// The name of the program's query socket in the runtime folder.
inline constexpr const char* kProgramQueryName = "CALYRA";

class TQueryService : public query::QueryControl {
public:
    explicit TQueryService(CALYRAApp& app);
    ~TQueryService() override;
    TQueryService(const TQueryService&) = delete;
    TQueryService& operator=(const TQueryService&) = delete;

    // Listens on the program's socket unless it does already; false when
    // another running program serves it or it cannot be made.
    bool Listen();
    bool Listening() const;
    std::string SocketPath() const;

    // The practice software's commands, carried out by the application.
    bool OpenTrace(int traceNumber) override;
    bool OpenSummary(int summaryNumber) override;
    bool CloseTrace() override;
    bool CopyView(int viewIndex, int width, int height) override;

private:
    CALYRAApp& App;
    std::unique_ptr<query::QueryServer> Server;
};

} // namespace calyra
