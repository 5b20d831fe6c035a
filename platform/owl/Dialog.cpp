#include "platform/owl/Dialog.h"

#include "platform/owl/Controls.h"
#include "platform/owl/GdiPrivate.h"
#include "platform/owl/QtText.h"
#include "platform/owl/WindowPrivate.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace OWL {

namespace {

std::mutex& DriverMutex() {
    static std::mutex mutex;
    return mutex;
}

TDialogDriver& Driver() {
    static TDialogDriver driver;
    return driver;
}

// The dialog's widget: closing, Escape and Enter go through the dialog's
// commands, as the Windows dialog manager sends IDCANCEL and IDOK.
class DialogWidget : public QDialog {
public:
    DialogWidget(TDialog& dialog, QWidget* parent) : QDialog(parent), Dialog(dialog) {}
    void Finish(int result) { QDialog::done(result); }

    void reject() override {
        detail::DispatchGuard guard;
        Dialog.HandleMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    void accept() override {
        detail::DispatchGuard guard;
        Dialog.HandleMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }

protected:
    // Enter in a dialog without a default push button ends it with IDOK,
    // as the Windows dialog manager does.
    void keyPressEvent(QKeyEvent* event) override {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && !HasDefaultButton()) {
            accept();
            return;
        }
        QDialog::keyPressEvent(event);
    }

private:
    bool HasDefaultButton() const {
        for (const QPushButton* button : findChildren<QPushButton*>()) {
            if (button->isDefault() && button->isVisible()) {
                return true;
            }
        }
        return false;
    }

    TDialog& Dialog;
};

// A template control the dialog object holds no object for.
class TemplateControl : public TControl {
public:
    TemplateControl(TWindow* parent, int id, std::string className)
        : TControl(parent, id), ClassName(std::move(className)) {}
    const char* GetClassName() override { return ClassName.c_str(); }

private:
    std::string ClassName;
};

QFont TemplateFont(const win::DialogTemplate& tpl) {
    LOGFONT log{};
    log.lfHeight = -static_cast<LONG>(std::lround(tpl.fontPointSize * 96.0 / 72.0));
    log.lfWeight = FW_NORMAL;
    std::snprintf(log.lfFaceName, sizeof log.lfFaceName, "%s", tpl.fontName.c_str());
    return detail::MakeQFont(log, 1.0, nullptr);
}

} // namespace

TDialogDriver SetDialogDriver(TDialogDriver driver) {
    std::lock_guard<std::mutex> lock(DriverMutex());
    return std::exchange(Driver(), std::move(driver));
}

const TResponseTable<TDialog> TDialog::ResponseTable{
    {&TWindow::ResponseTable},
    {OnCommand(IDOK, &TDialog::CmOk), OnCommand(IDCANCEL, &TDialog::CmCancel)}};

TDialog::TDialog(TWindow* parent, TResId resId, TModule* module) : TWindow(parent, nullptr, module), ResId(resId) {
    Attr.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    if (Module) {
        if (const auto* tpl = Module->GetResources().FindDialog(static_cast<UINT>(ResId.GetInt()))) {
            Title = tpl->caption;
            if (tpl->style & WS_CHILD) {
                // A child dialog (a bar inside its parent window) keeps the
                // template's style.
                Attr.Style = tpl->style;
            }
        }
    }
    if (!(Attr.Style & WS_CHILD)) {
        // A dialog of its own is centred over its owner's window when it is
        // first shown, unless its SetupWindow places it.
        Attr.X = Attr.Y = CW_USEDEFAULT;
    }
    // A dialog is not made by its parent's SetupWindow; Execute or Create makes it.
    DisableAutoCreate();
}

TDialog::~TDialog() = default;

TRect TDialog::MapDialogRect(const TRect& units) const {
    const win::DialogTemplate* tpl =
        Module ? Module->GetResources().FindDialog(static_cast<UINT>(ResId.GetInt())) : nullptr;
    const QFont font = tpl ? TemplateFont(*tpl) : detail::MakeQFont(LOGFONT{}, 1.0, nullptr);
    const QFontMetricsF fm(font);
    const double baseX = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0;
    const double baseY = fm.height();
    auto x = [baseX](int v) { return static_cast<int>(std::lround(v * baseX / 4.0)); };
    auto y = [baseY](int v) { return static_cast<int>(std::lround(v * baseY / 8.0)); };
    return TRect(x(units.left), y(units.top), x(units.right), y(units.bottom));
}

namespace {

// How many pixels wider than `width` a dialog of its own must be for the
// window manager's title bar to show the whole caption, in a bold title
// font, beside the window's icon and its three buttons (each about a title
// bar's height wide, with a fifth for the spaces between); 0 when it fits.
int CaptionWidening(const std::string& caption, int width) {
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    const double text = QFontMetricsF(titleFont).horizontalAdvance(detail::FromCp1252(caption));
    const int titleBar = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const int needed = static_cast<int>(std::ceil(text)) + 5 * titleBar;
    return std::max(0, needed - width);
}

} // namespace

QWidget* TDialog::CreateWidget(QWidget* parentWidget) {
    const bool child = (Attr.Style & WS_CHILD) && parentWidget;
    auto* dialog = new DialogWidget(*this, child ? parentWidget : parentWidget ? parentWidget->window() : nullptr);
    if (child) {
        // Lies inside the parent's client area, moved and sized as a child.
        dialog->setWindowFlags(Qt::Widget);
    }
    if (const auto* tpl = Module ? Module->GetResources().FindDialog(static_cast<UINT>(ResId.GetInt())) : nullptr) {
        dialog->setFont(TemplateFont(*tpl));
        const TRect box = MapDialogRect(TRect(tpl->x, tpl->y, tpl->x + tpl->cx, tpl->y + tpl->cy));
        if (child) {
            dialog->setGeometry(box.left, box.top, box.Width(), box.Height());
        } else {
            // Widened where the caption needs it, the controls kept in the
            // middle.
            const int widening = CaptionWidening(Title, box.Width());
            ControlShift = widening / 2;
            dialog->setFixedSize(box.Width() + widening, box.Height());
        }
    }
    if (!Modal && (Attr.Style & DS_SYSMODAL)) {
        // Created modeless but system-modal: it takes the program's input
        // while it is shown, as a modal dialog does.
        dialog->setWindowModality(Qt::ApplicationModal);
    } else {
        dialog->setModal(Modal);
    }
    return dialog;
}

bool TDialog::Create() {
    ReturnValue = 0;
    if (!TWindow::Create()) {
        return false;
    }
    detail::DispatchGuard guard;
    HandleMessage(WM_INITDIALOG);
    EvInitDialog(nullptr);
    return IsWindow();
}

void TDialog::CreateTemplateControls() {
    const win::DialogTemplate* tpl =
        Module ? Module->GetResources().FindDialog(static_cast<UINT>(ResId.GetInt())) : nullptr;
    if (!tpl) {
        return;
    }
    for (const auto& item : tpl->items) {
        TWindow* child = ChildWithId(item.id);
        if (!child || child->IsWindow()) {
            // A control the dialog holds no object for: a plain one that
            // takes no part in the data transfer.
            if (item.className == "EDIT") {
                child = new TEdit(this, item.id);
            } else if (item.className == "STATIC") {
                child = new TStatic(this, item.id);
            } else if (item.className == "BUTTON") {
                child = new TButton(this, item.id);
            } else {
                child = new TemplateControl(this, item.id, item.className);
            }
            child->DisableTransfer();
        }
        const TRect box = MapDialogRect(TRect(item.x, item.y, item.x + item.cx, item.y + item.cy));
        child->Attr.X = box.left + ControlShift;
        child->Attr.Y = box.top;
        child->Attr.W = box.Width();
        child->Attr.H = box.Height();
        child->Attr.Style = item.style | WS_CHILD | WS_VISIBLE;
        if (!item.text.empty()) {
            child->SetCaption(item.text.c_str());
        }
        child->Create();
    }
}

void TDialog::SetupWindow() {
    CreateTemplateControls();
    TWindow::SetupWindow();
    TransferData(tdSetData);
}

bool TDialog::EvInitDialog(HWND) { return true; }

bool TDialog::DialogFunction(UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) {
        return EvInitDialog(reinterpret_cast<HWND>(wParam));
    }
    return false;
}

int TDialog::Execute() {
    Modal = true;
    if (!Create()) {
        Modal = false;
        return -1;
    }
    TDialogDriver driver;
    {
        std::lock_guard<std::mutex> lock(DriverMutex());
        driver = Driver();
    }
    if (driver) {
        driver(*this);
        if (IsWindow()) {
            Destroy(IDCANCEL);
        }
    } else if (auto* dialog = dynamic_cast<DialogWidget*>(GetWidget())) {
        dialog->exec();
        if (IsWindow()) {
            Destroy(IDCANCEL);
        }
    }
    Modal = false;
    return ReturnValue;
}

void TDialog::CmOk() { CloseWindow(IDOK); }

void TDialog::CmCancel() { Destroy(IDCANCEL); }

void TDialog::CloseWindow(int returnValue) {
    if (!CanClose()) {
        return;
    }
    TransferData(tdGetData);
    Destroy(returnValue);
}

void TDialog::Destroy(int returnValue) {
    if (!IsWindow()) {
        return;
    }
    ReturnValue = returnValue;
    if (auto* dialog = dynamic_cast<DialogWidget*>(GetWidget()); dialog && Modal) {
        dialog->Finish(returnValue);
    }
    TWindow::Destroy(returnValue);
}

HWND TDialog::GetDlgItem(int id) const {
    TWindow* child = ChildWithId(id);
    return child ? child->GetHandle() : nullptr;
}

TWindow* TDialog::GetDlgItemWindow(int id) const { return ChildWithId(id); }

int TDialog::GetDlgItemText(int id, char* buffer, int size) const {
    TWindow* child = ChildWithId(id);
    if (auto* edit = dynamic_cast<TEdit*>(child)) {
        return edit->GetText(buffer, size);
    }
    return child ? child->GetWindowText(buffer, size) : 0;
}

void TDialog::SetDlgItemText(int id, const char* text) {
    TWindow* child = ChildWithId(id);
    if (auto* edit = dynamic_cast<TEdit*>(child)) {
        edit->SetText(text);
    } else if (child) {
        child->SetCaption(text);
    }
}

} // namespace OWL
