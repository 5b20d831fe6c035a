// The test copy of the program (calyra-online-testing): the program itself,
// trusting besides the system's authorities the tests' own certificate
// authority named by the environment variable CALYRA_TEST_TRUSTED_CA_FILE,
// so that it can reach the tests' HTTPS server. The shipped program has no
// such variable.

#include "app/reports/OnlineTransport.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

void TrustTestAuthority() {
    const char* file = std::getenv("CALYRA_TEST_TRUSTED_CA_FILE");
    if (file != nullptr && *file != '\0' && !online::AddTrustedCaFile(QString::fromLocal8Bit(file))) {
        std::fprintf(stderr, "calyra-online-testing: no certificate in %s\n", file);
    }
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(TrustTestAuthority)
