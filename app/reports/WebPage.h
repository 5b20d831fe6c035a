#pragma once

// TWebPage: a small window over the main window's client area that shows
// one local page (the what's-new page after an update) in a text browser.
// Remote pages are never loaded in it: an https: address goes to the
// desktop's browser and the window closes; any other address that cannot
// be shown closes it at once.

#include "platform/win/WinTypes.h"

#include <QDialog>
#include <QRect>

#include <string>

class QTextBrowser;

class TWebPage : public QDialog {
public:
    // Over the client area of `parent` (the MDI client); an empty caption
    // keeps "Current Halvorstead Events". Closing deletes the window.
    TWebPage(HWND parent, const std::string& caption);

    // A local file (path or file: URL) is shown here; an https: address is
    // handed to the desktop; anything else closes the window.
    void ShowPage(const std::string& address);
    // Shows a page's HTML text; relative references resolve in `folder`.
    void ShowHtml(const QString& html, const QString& folder);

    QTextBrowser* Browser() const { return WebBrowser1; }

    // 95 % of the client's width and height, centred in it.
    static QRect Placement(int clientWidth, int clientHeight);

private:
    void OpenLink(const QUrl& url);

    QTextBrowser* WebBrowser1 = nullptr;
};
