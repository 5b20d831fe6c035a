/*
 * Routes QDesktopServices::openUrl calls for the chosen schemes into a list, from construction
 * until destruction.
 */
#include "tests/support/UrlCatcher.h"

#include <QDesktopServices>

namespace calytest {

UrlCatcher::UrlCatcher(std::initializer_list<const char*> schemes) {
    for (const char* scheme : schemes) {
        schemes_.push_back(QString::fromLatin1(scheme));
        // Qt calls the slot by this name, so renaming Open means changing the string too.
        QDesktopServices::setUrlHandler(schemes_.back(), this, "Open");
    }
}

UrlCatcher::~UrlCatcher() {
    for (const QString& scheme : schemes_) {
        QDesktopServices::unsetUrlHandler(scheme);
    }
}

void UrlCatcher::Open(const QUrl& url) {
    Opened.push_back(url.toString().toStdString());
}

} // namespace calytest
