// The tests' report and usage server on its own, for tests that start the
// whole program: prints "PORT <n>" on its first line and serves until it is
// sent SIGTERM (or SIGINT). After SIGUSR1 it reads every later Login of
// the report server and never answers it (a server that hangs).
//
//   calyra-test-report-server [--account NUMBER:PASSWORD]...
//       [--prices ERROR,BASE,CLINICIAN] [--usage-account NAME:PASSWORD]
//       [--report ACCOUNT:FILEID:PDFFILE]... [--file URLPATH=LOCALFILE]...

#include "tests/support/TestReportServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t g_stop = 0;
volatile std::sig_atomic_t g_hang = 0;

void OnSignal(int) {
    g_stop = 1;
}

void OnHang(int) {
    g_hang = 1;
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testsupport::TestReportServer server;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const QString& option = args[i];
        const QString& value = args[i + 1];
        if (option == QLatin1String("--account")) {
            const qsizetype colon = value.indexOf(QLatin1Char(':'));
            server.AddAccount(value.left(colon).toStdString(), value.mid(colon + 1).toStdString());
        } else if (option == QLatin1String("--usage-account")) {
            const qsizetype colon = value.indexOf(QLatin1Char(':'));
            server.SetUsageAccount(value.left(colon).toStdString(), value.mid(colon + 1).toStdString());
        } else if (option == QLatin1String("--prices")) {
            const QStringList prices = value.split(QLatin1Char(','));
            server.SetPrices(prices.value(0).toStdString(), prices.value(1).toStdString(),
                             prices.value(2).toStdString());
        } else if (option == QLatin1String("--report")) {
            const QStringList fields = value.split(QLatin1Char(':'));
            server.AddReport(fields.value(0).toStdString(), fields.value(1).toStdString(),
                             ReadFile(fields.value(2)), "Report", true);
        } else if (option == QLatin1String("--file")) {
            const qsizetype equals = value.indexOf(QLatin1Char('='));
            server.AddFile(value.left(equals), ReadFile(value.mid(equals + 1)));
        } else {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(option));
            return 2;
        }
    }
    if (!server.Start()) {
        std::fprintf(stderr, "the server could not start\n");
        return 1;
    }
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGUSR1, OnHang);
    std::printf("PORT %u\n", static_cast<unsigned>(server.Port()));
    std::fflush(stdout);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&server] {
        if (g_hang != 0) {
            g_hang = 0;
            server.SetBehaviour(testsupport::ServerService::Report, QStringLiteral("Login"),
                                {testsupport::Misbehaviour::Timeout});
        }
        if (g_stop != 0) {
            QCoreApplication::quit();
        }
    });
    poll.start(100);
    return app.exec();
}
