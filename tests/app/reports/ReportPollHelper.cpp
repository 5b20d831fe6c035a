// A second copy of the program's report polling, for the tests of two
// programs that poll one database: one pass of the poll thread against the
// report server of the registry's settings, storing through the database
// gateway.
//
//   calyra-report-poll-helper <server> <database> <user> <password> <CA file> <account> <password>
//
// It says "downloaded <request id>" when the pass has a report to store,
// and stores it only once its standard input ends, so that a test can let
// two such programs store one report one after the other or at once. Then
// it says "stored <report number>" (0 when nothing was stored), and at the
// end "boxes <n>" with a line "box <caption>: <text>" for each message box
// the store showed. It ends with 0 after one pass, 1 when the database
// cannot be reached.

#include "app/reports/OnlineTransport.h"
#include "app/reports/ReportThread.h"
#include "database/FirebirdDatabase.h"
#include "platform/ibpp/ibpp.h"
#include "platform/win/MessageBox.h"

#include <QCoreApplication>
#include <QString>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

class PollHost : public calyra::reports::TReportThreadHost {
public:
    PollHost(FirebirdDatabase& database, calyra::reports::TReportAccount account)
        : Database(database), Account(std::move(account)) {}

    calyra::reports::TReportAccount ReportAccountCopy() override { return Account; }
    void OutstandingReportIDs(std::vector<std::string>& ids) override { Database.GetOutstandingReportIDs(ids); }
    bool StoreReceivedReport(const std::string& path, const std::string& description,
                             const std::string& requestId) override {
        std::cout << "downloaded " << requestId << std::endl;
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        const int stored = Database.StoreReport(path, description, requestId);
        std::cout << "stored " << stored << std::endl;
        return stored > 0;
    }
    int UnreadReportCount() override { return Database.GetUnreadReportCount(); }
    void ReportNotice(const std::string&, int) override {}
    void ShowUnreadReportCount(int) override {}

private:
    FirebirdDatabase& Database;
    calyra::reports::TReportAccount Account;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 8) {
        std::fprintf(stderr, "usage: %s <server> <database> <user> <password> <CA file> <account> <password>\n",
                     argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    win::MessageBoxRecorder boxes;
    online::AddTrustedCaFile(QString::fromLocal8Bit(argv[5]));
    FirebirdDatabase database(argv[1], argv[2], argv[3], argv[4], "UTF8");
    try {
        database.Connect();
    } catch (const IBPP::Exception& e) {
        std::cout << "no database: " << e.what() << std::endl;
        return 1;
    } catch (const FBException& e) {
        std::cout << "no database: " << e.message << std::endl;
        return 1;
    }
    PollHost host(database, {argv[6], argv[7]});
    {
        calyra::reports::TReportThread thread(host, calyra::reports::TReportThread::kPassMilliseconds);
        while (thread.Passes() < 1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    std::cout << "boxes " << boxes.Count() << std::endl;
    for (const auto& box : boxes.Boxes()) {
        std::cout << "box " << box.caption << ": " << box.text << std::endl;
    }
    return 0;
}
