/*
 * Builds the surroundings in which the online report tests run, and helpers for waiting and test
 * data. Constructing the world puts the registry scope in place, starts the server, and only then
 * writes the server's address under HKEY_CURRENT_USER, where the client looks it up. Trusted
 * certificates and time-outs are set through free functions and outlive the object, so the
 * destructor resets both.
 */
#include "tests/app/reports/ReportRoadSupport.h"

#include "app/patients/RegistryKey.h"
#include "app/reports/OnlineEndpoints.h"
#include "app/reports/OnlineTransport.h"
#include "platform/win/Registry.h"
#include "tests/docview/core/TestRecordings.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QTcpServer>

#include <cstdint>

#include <gtest/gtest.h>

namespace onlinetest {

ReportServerWorld::ReportServerWorld(bool ownRegistry) {
    docviewtest::EnsureQtApp();
    if (ownRegistry) {
        // Must come before SetServerUrl, so that the address is written inside the scope's
        // registry.
        registry_.emplace(scratch_.Path() / "registry");
    }
    server_ = std::make_unique<testsupport::TestReportServer>();
    EXPECT_TRUE(server_->Start());
    online::AddTrustedCaFile(testsupport::TestReportServer::TestCaFile());
    // Time-outs short enough for a test of a server that never answers.
    online::SetTimeouts({2000, 3000, 1500});
    server_->AddAccount(kAccount, kPassword);
    server_->SetPrices("25.00", "90.00", "120.00");
    SetServerUrl(server_->BaseUrl().toStdString());
}

ReportServerWorld::~ReportServerWorld() {
    online::SetTimeouts({});
    online::ClearTrustedCaCertificates();
}

void ReportServerWorld::SetServerUrl(const std::string& url) {
    calyra::RegistryKey::Create(HKEY_CURRENT_USER, online::UpdatesKey())
        .WriteString(online::kReportServerUrlValue, url);
}

QByteArray SmallPdf() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the painter and then the writer, which completes the PDF in `bytes`
        // before it is returned.
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.fillRect(QRect(0, 0, 2000, 400), Qt::black);
    }
    return bytes;
}

bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds returns true without
    // handling any events.
    while (!done()) {
        if (timer.elapsed() > 60000) {
            return false;
        }
        // Calls queued to the GUI thread from a worker run here.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

std::string ClosedServerUrl() {
    // A port the system just handed out and that is closed again.
    QTcpServer probe;
    // Port 0 lets the system choose a free port.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return "https://localhost:" + std::to_string(port);
}

int CountOf(IBPP::Database database, const std::string& sql) {
    IBPP::Transaction tr = IBPP::TransactionFactory(database);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(database, tr, sql);
    st->Execute();
    int64_t n = -1;
    if (st->Fetch()) {
        st->Get(1, n);
    }
    tr->Commit();
    return static_cast<int>(n);
}

} // namespace onlinetest
