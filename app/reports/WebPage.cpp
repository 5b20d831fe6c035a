// The web page window.

#include "app/reports/WebPage.h"

#include "platform/owl/Window.h"
#include "platform/win/Cp1252.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Null both for a null handle and for one that belongs to no OWL window; the constructor handles
// either as having no client.
QWidget* ClientWidget(HWND parent) {
    OWL::TWindow* window = parent ? OWL::TWindow::FromHandle(parent) : nullptr;
    return window ? window->GetWidget() : nullptr;
}

} // namespace

// Whole-number arithmetic rounds down: a client 1024 wide gives a width of 972 and a left edge of
// 26.
QRect TWebPage::Placement(int clientWidth, int clientHeight) {
    const int width = clientWidth * 95 / 100;
    const int height = clientHeight * 95 / 100;
    return {(clientWidth - width) / 2, (clientHeight - height) / 2, width, height};
}

TWebPage::TWebPage(HWND parent, const std::string& caption)
    : QDialog(ClientWidget(parent) ? ClientWidget(parent)->window() : nullptr, Qt::Tool) {
    // Closing deletes the object, so it must be created with new, and its pointer must not be kept
    // past a ShowPage call that may close it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromStdString(
        win::Cp1252ToUtf8(caption.empty() ? std::string("Current Halvorstead Events") : caption)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    WebBrowser1 = new QTextBrowser(this);
    // Links never load inside the window: they go to OpenLink.
    WebBrowser1->setOpenLinks(false);
    WebBrowser1->setOpenExternalLinks(false);
    layout->addWidget(WebBrowser1);
    QObject::connect(WebBrowser1, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { OpenLink(url); });

    QWidget* client = ClientWidget(parent);
    const QRect place = Placement(client ? client->width() : 1024 * 100 / 95, client ? client->height() : 564 * 100 / 95);
    resize(place.size());
    if (client) {
        // Placement is relative to the client, but a top-level window is moved in screen
        // coordinates.
        move(client->mapToGlobal(place.topLeft()));
    }
}

// Any link other than https with a host is ignored without a message, be it http, a local file or
// a jump within the page.
void TWebPage::OpenLink(const QUrl& url) {
    if (url.scheme() == QLatin1String("https") && !url.host().isEmpty()) {
        QDesktopServices::openUrl(url);
    }
}

void TWebPage::ShowPage(const std::string& address) {
    const QString text = QString::fromStdString(win::Cp1252ToUtf8(address));
    const QUrl url = QUrl::fromUserInput(text);
    if (url.scheme() == QLatin1String("https") && !url.host().isEmpty()) {
        QDesktopServices::openUrl(url);
        close();
        return;
    }
    // fromUserInput takes a bare name such as news.html for a web host and gives it an http
    // scheme, so the text as typed is tried as a path instead. A real http address fails the file
    // test and closes the window.
    const QString file = url.isLocalFile() ? url.toLocalFile() : text;
    if (!QFileInfo(file).isFile()) {
        // A page that cannot be loaded closes the window; nothing is said.
        close();
        return;
    }
    WebBrowser1->setSource(QUrl::fromLocalFile(file));
    show();
}

void TWebPage::ShowHtml(const QString& html, const QString& folder) {
    // Set before the HTML so that the folder is already known when the page's images are looked
    // up; it replaces the folder of an earlier page.
    WebBrowser1->setSearchPaths({folder});
    WebBrowser1->setHtml(html);
    show();
}
