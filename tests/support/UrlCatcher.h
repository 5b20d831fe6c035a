#pragma once

// Takes the place of the desktop's handlers (browser, file manager, mail
// program) for some URL schemes while it lives: keeps every address it is
// asked to open instead of opening it.

#include <QObject>
#include <QString>
#include <QUrl>

#include <initializer_list>
#include <string>
#include <vector>

namespace calytest {

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    explicit UrlCatcher(std::initializer_list<const char*> schemes);
    ~UrlCatcher() override;
    UrlCatcher(const UrlCatcher&) = delete;
    UrlCatcher& operator=(const UrlCatcher&) = delete;

    std::vector<std::string> Opened;

public Q_SLOTS:
    void Open(const QUrl& url);

private:
    std::vector<QString> schemes_;
};

} // namespace calytest
