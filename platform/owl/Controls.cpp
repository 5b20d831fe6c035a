/*
 * Builds the standard Windows controls from Qt widgets and keeps their Windows behaviour towards
 * the program. The window class name and the style bits decide which widget a control gets; its
 * signals go back to the parent as WM_COMMAND, and painting that the parent has a say in goes to
 * it as WM_DRAWITEM or WM_CTLCOLORSTATIC. Title holds a control's text until the widget exists;
 * from then on an edit reads its text from the widget, while a static control keeps Title current.
 * Text is Windows-1252 with CR LF line ends on the program's side and Unicode with single line
 * feeds on Qt's side. An edit's limit and validator may be set early, and SetupWindow hands them
 * to the widget.
 */
#include "platform/owl/Controls.h"

#include "platform/owl/Gdi.h"
#include "platform/owl/KeptText.h"
#include "platform/owl/QtText.h"
#include "platform/owl/Validators.h"
#include "platform/owl/WindowPrivate.h"
#include "platform/win/TextBuffer.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCursor>
#include <QValidator>

#include <algorithm>
#include <cstring>

namespace OWL {

namespace {

// Sends a control's notification to its parent as WM_COMMAND.
void Notify(TWindow& control, UINT code) {
    TWindow* parent = control.GetParentO();
    // A notification that finds no parent window to take it is dropped; the control does not keep
    // it for later.
    if (!parent || !parent->IsWindow()) {
        return;
    }
    detail::DispatchGuard guard;
    // WM_COMMAND carries the control's id in the low word and the notification code in the high
    // word, so the id is cut to 16 bits: -1 arrives as 65535.
    parent->HandleMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(control.GetId()), static_cast<WORD>(code)),
                          reinterpret_cast<LPARAM>(control.GetHandle()));
}

// A push button whose owner draws it into the control's back buffer.
class OwnerDrawButton : public QPushButton {
public:
    OwnerDrawButton(TControl& control, QWidget* parent) : QPushButton(parent), Control(control) {
        // Qt then does not erase the background before a paint, because the image copied in
        // paintEvent covers the exposed area.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    // Has the parent draw the button into the control's surface, then copies the exposed part of
    // that surface to the widget.
    void paintEvent(QPaintEvent* event) override {
        auto& d = detail::WindowAccess::Private(Control);
        d.SyncSize(false);
        const bool down = isDown();
        const bool focus = hasFocus();
        // The action comes from comparing this paint with the last one. The first paint, and one
        // where neither state changed, asks for the entire button. A press is tested before the
        // focus, so a click that changes both gives ODA_SELECT alone; itemState still reports
        // both.
        UINT action = ODA_DRAWENTIRE;
        if (Painted && down != WasDown) {
            action = ODA_SELECT;
        } else if (Painted && focus != HadFocus) {
            action = ODA_FOCUS;
        }
        Painted = true;
        WasDown = down;
        HadFocus = focus;
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = static_cast<UINT>(Control.GetId());
        dis.itemAction = action;
        dis.itemState = (down ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0) | (isEnabled() ? 0 : ODS_DISABLED);
        dis.hwndItem = Control.GetHandle();
        dis.rcItem = RECT{0, 0, width(), height()};
        // The DC must stay valid while the parent handles the message, so it is released after
        // HandleMessage returns.
        dis.hDC = ::GetDC(Control.GetHandle());
        d.InPaint = true;
        if (TWindow* parent = Control.GetParentO()) {
            detail::DispatchGuard guard;
            parent->HandleMessage(WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        }
        d.InPaint = false;
        ::ReleaseDC(Control.GetHandle(), dis.hDC);
        if (d.Surface) {
            QPainter painter(this);
            // Source and target are the same rectangle, since the surface uses the widget's client
            // coordinates.
            painter.drawImage(event->rect(), *d.Surface->Image(), event->rect());
        }
    }

private:
    TControl& Control;
    bool Painted = false;
    bool WasDown = false;
    bool HadFocus = false;
};

// A static control's text, in the colours its parent gives it
// (WM_CTLCOLORSTATIC) each time it paints: a background brush fills it and
// the text takes the colour the parent set on the DC. Without an answer
// the label keeps its usual colours.
class StaticLabel : public QLabel {
public:
    StaticLabel(TControl& control, const QString& text, QWidget* parent) : QLabel(text, parent), Control(control) {}

protected:
    // The memory DC draws nothing here. It is there for the parent to set a text colour on, which
    // is read back after the message.
    void paintEvent(QPaintEvent* event) override {
        TWindow* parent = Control.GetParentO();
        HDC dc = ::CreateCompatibleDC(nullptr);
        HBRUSH brush = nullptr;
        if (parent && dc) {
            detail::DispatchGuard guard;
            brush = reinterpret_cast<HBRUSH>(parent->HandleMessage(
                WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(Control.GetHandle())));
        }
        LOGBRUSH fill{};
        // GetObject returns the number of bytes it stored, so a null or unusable handle fails this
        // test and the label keeps its own colours. Of a usable brush, lbColor is what counts.
        if (brush && ::GetObject(brush, sizeof fill, &fill) == sizeof fill) {
            const COLORREF text = ::GetTextColor(dc);
            QPalette colours = palette();
            colours.setColor(QPalette::WindowText, QColor(GetRValue(text), GetGValue(text), GetBValue(text)));
            setPalette(colours);
            // The temporary painter ends with this statement. It has to, because
            // QLabel::paintEvent opens a painter of its own on the same widget, and it draws the
            // text over this fill.
            QPainter(this).fillRect(rect(), QColor(GetRValue(fill.lbColor), GetGValue(fill.lbColor),
                                                   GetBValue(fill.lbColor)));
        }
        if (dc) {
            ::DeleteDC(dc);
        }
        QLabel::paintEvent(event);
    }

private:
    TControl& Control;
};

// Lets a single-line edit take only the texts its validator's
// IsValidInput accepts and, for an ES_NUMBER edit, digits alone.
class EditInputFilter : public QValidator {
public:
    // The validator is borrowed, so the filter must be replaced whenever the edit gets another
    // one; TEdit::InstallValidator does that.
    EditInputFilter(TValidator* validator, bool digitsOnly, QObject* parent)
        : QValidator(parent), Validator(validator), DigitsOnly(digitsOnly) {}

    // Answers Acceptable or Invalid and no Intermediate, so a refused keystroke leaves the line as
    // it was. For a digits-only edit "12" passes and "12a" does not; an empty line passes the
    // digit test.
    State validate(QString& input, int&) const override {
        if (DigitsOnly && !std::all_of(input.cbegin(), input.cend(),
                                       [](QChar c) { return c >= u'0' && c <= u'9'; })) {
            return Invalid;
        }
        if (!Validator) {
            return Acceptable;
        }
        // The validator works on a converted copy, so changes it makes to the characters do not
        // reach the edit.
        std::string text = detail::ToCp1252(input);
        return Validator->IsValidInput(text.data(), false) ? Acceptable : Invalid;
    }

private:
    TValidator* Validator;
    bool DigitsOnly;
};

// Text positions of a Windows edit count a line end as two characters
// (carriage return and line feed); Qt counts one.
int QtPosition(const std::string& windowsText, int position) {
    // Skips the carriage return of each CR LF pair and counts the line feed. In "ab\r\ncd" Windows
    // position 4, before the c, becomes Qt position 3. Counting stops at the end of the text, so a
    // larger position gives the end.
    int qt = 0;
    for (int i = 0; i < position && i < static_cast<int>(windowsText.size()); ++i) {
        if (!(windowsText[i] == '\r' && i + 1 < static_cast<int>(windowsText.size()) && windowsText[i + 1] == '\n')) {
            ++qt;
        }
    }
    return qt;
}

int WindowsPosition(const QString& qtText, int position) {
    // The reverse of QtPosition: in "ab\ncd" Qt position 3 becomes Windows position 4.
    int windows = 0;
    for (int i = 0; i < position && i < qtText.size(); ++i) {
        windows += qtText[i] == QLatin1Char('\n') ? 2 : 1;
    }
    return windows;
}

bool IsOwnerDrawButton(TControl& control) {
    // The button types are numbers within BS_TYPEMASK and not separate flags. BS_OWNERDRAW shares
    // bits with other types, so the masked value has to be compared as a whole.
    return std::strcmp(control.GetClassName(), "BUTTON") == 0 &&
           (control.Attr.Style & BS_TYPEMASK) == BS_OWNERDRAW;
}

} // namespace

const TResponseTable<TControl> TControl::ResponseTable{{&TWindow::ResponseTable}, {}};

// The style is assigned here, so the derived constructors add or clear their own bits after this
// one has run.
TControl::TControl(TWindow* parent, int id, const char* title, int x, int y, int w, int h, TModule* module)
    : TWindow(parent, title, module), FromResource(false) {
    Attr.Id = id;
    Attr.X = x;
    Attr.Y = y;
    Attr.W = w;
    Attr.H = h;
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP;
}

// Position, size and text are not set here; a control from a resource starts with its id and a
// basic style.
TControl::TControl(TWindow* parent, int resourceId, TModule* module)
    : TWindow(parent, nullptr, module), FromResource(true) {
    Attr.Id = resourceId;
    Attr.Style = WS_CHILD | WS_VISIBLE;
}

int TControl::CompareItem(COMPAREITEMSTRUCT&) { return 0; }
void TControl::DeleteItem(DELETEITEMSTRUCT&) {}
void TControl::MeasureItem(MEASUREITEMSTRUCT&) {}

void TControl::DrawItem(DRAWITEMSTRUCT& drawInfo) {
    // The action is compared as a whole value, so a combination of ODA bits would reach none of
    // the three methods. OwnerDrawButton sends exactly one action per paint.
    switch (drawInfo.itemAction) {
    case ODA_DRAWENTIRE: ODADrawEntire(drawInfo); break;
    case ODA_FOCUS: ODAFocus(drawInfo); break;
    case ODA_SELECT: ODASelect(drawInfo); break;
    default: break;
    }
}

void TControl::ODADrawEntire(DRAWITEMSTRUCT&) {}
void TControl::ODAFocus(DRAWITEMSTRUCT&) {}
void TControl::ODASelect(DRAWITEMSTRUCT&) {}

// Must agree with CreateWidget: the classes that get a ready-made Qt widget there paint themselves
// and need no buffer, except an owner-drawn button. Every other class name goes to TWindow's
// widget and does use one.
bool TControl::UsesBackBuffer() const {
    auto* self = const_cast<TControl*>(this);
    const char* name = self->GetClassName();
    if (std::strcmp(name, "BUTTON") == 0) {
        return IsOwnerDrawButton(*self);
    }
    return std::strcmp(name, "EDIT") != 0 && std::strcmp(name, "STATIC") != 0;
}

// The class name picks the family and the style picks the widget within it. The widget takes its
// first text from Title. A class name not known here is left to TWindow.
QWidget* TControl::CreateWidget(QWidget* parentWidget) {
    const char* name = GetClassName();
    const QString text = detail::FromCp1252(Title);
    if (std::strcmp(name, "BUTTON") == 0) {
        const DWORD type = Attr.Style & BS_TYPEMASK;
        QAbstractButton* button = nullptr;
        switch (type) {
        case BS_OWNERDRAW: button = new OwnerDrawButton(*this, parentWidget); break;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX: button = new QCheckBox(text, parentWidget); break;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: button = new QRadioButton(text, parentWidget); break;
        // Returned at once, since a group box is no QAbstractButton and has no click to report.
        case BS_GROUPBOX: return new QGroupBox(text, parentWidget);
        default: {
            auto* push = new QPushButton(text, parentWidget);
            push->setDefault(type == BS_DEFPUSHBUTTON);
            // Qt turns this on for buttons in a dialog, which would let whichever button has the
            // focus take over as the default one.
            push->setAutoDefault(false);
            button = push;
            break;
        }
        }
        // The connection has no context object and lasts as long as the button, so the control
        // must outlive its widget. Setting a check mark from the program does not emit clicked and
        // so sends nothing to the parent.
        QObject::connect(button, &QAbstractButton::clicked, [this] { Notify(*this, BN_CLICKED); });
        // Without WS_TABSTOP the Tab key passes the button by, but a mouse click can still give it
        // the focus.
        if (!(Attr.Style & WS_TABSTOP)) {
            button->setFocusPolicy(Qt::ClickFocus);
        }
        return button;
    }
    if (std::strcmp(name, "EDIT") == 0) {
        if (Attr.Style & ES_MULTILINE) {
            auto* edit = new QPlainTextEdit(text, parentWidget);
            edit->setReadOnly(Attr.Style & ES_READONLY);
            // Without automatic horizontal scrolling the lines wrap at the
            // edit's width.
            edit->setLineWrapMode((Attr.Style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap
                                                                : QPlainTextEdit::WidgetWidth);
            edit->setHorizontalScrollBarPolicy((Attr.Style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded
                                                                          : Qt::ScrollBarAlwaysOff);
            edit->setVerticalScrollBarPolicy((Attr.Style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                                        : Qt::ScrollBarAlwaysOff);
            if (!(Attr.Style & WS_BORDER)) {
                edit->setFrameShape(QFrame::NoFrame);
            }
            detail::RefuseCharactersOutsideCp1252(*edit, *this);
            // Connected after the widget has its first text, so creating the edit sends no
            // EN_CHANGE. Later changes send it whether the user or the program makes them; the
            // same holds for the single-line edit below.
            QObject::connect(edit, &QPlainTextEdit::textChanged, [this] { Notify(*this, EN_CHANGE); });
            return edit;
        }
        auto* edit = new QLineEdit(text, parentWidget);
        edit->setReadOnly(Attr.Style & ES_READONLY);
        if (Attr.Style & ES_NUMBER) {
            // Serves an edit that is a plain TControl. For a TEdit, InstallValidator replaces this
            // filter during SetupWindow.
            edit->setValidator(new EditInputFilter(nullptr, true, edit));
        }
        detail::RefuseCharactersOutsideCp1252(*edit, *this);
        QObject::connect(edit, &QLineEdit::textChanged, [this] { Notify(*this, EN_CHANGE); });
        return edit;
    }
    if (std::strcmp(name, "STATIC") == 0) {
        auto* label = new StaticLabel(*this, text, parentWidget);
        if (Attr.Style & SS_CENTER) {
            label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        } else if (Attr.Style & SS_RIGHT) {
            label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        }
        return label;
    }
    return TWindow::CreateWidget(parentWidget);
}

void TControl::NotifyParent(UINT code) { Notify(*this, code); }

void TControl::ShowCaption() {
    const QString text = detail::FromCp1252(Title);
    QWidget* widget = GetWidget();
    // This cast covers push buttons, check boxes and radio buttons. Without a widget every cast
    // gives null and TWindow handles the caption.
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(text);
    } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        line->setText(text);
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(widget)) {
        multi->setPlainText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(text);
    } else {
        TWindow::ShowCaption();
    }
}

// ---------------------------------------------------------------------------

TButton::TButton(TWindow* parent, int id, const char* text, int x, int y, int w, int h, bool isDefault,
                 TModule* module)
    : TControl(parent, id, text, x, y, w, h, module) {
    // The type can be added with OR because TControl's constructor leaves the type bits clear.
    Attr.Style |= isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

TButton::TButton(TWindow* parent, int resourceId, TModule* module) : TControl(parent, resourceId, module) {}

void TButton::Click() {
    // The widget's click emits clicked, and the connection made in CreateWidget sends BN_CLICKED,
    // so the parent hears it once. A disabled button ignores the call. Without a widget the
    // notification is sent directly.
    if (auto* button = qobject_cast<QAbstractButton*>(GetWidget())) {
        button->click();
    } else {
        Notify(*this, BN_CLICKED);
    }
}

// ---------------------------------------------------------------------------

TEdit::TEdit(TWindow* parent, int id, const char* text, int x, int y, int w, int h, UINT textLimit,
             bool multiline, TModule* module)
    : TControl(parent, id, text, x, y, w, h, module), TextLimit(textLimit) {
    Attr.Style |= ES_LEFT | ES_AUTOHSCROLL | WS_BORDER;
    if (multiline) {
        Attr.Style |= ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL;
    }
    EnableTransfer();
}

TEdit::TEdit(TWindow* parent, int resourceId, UINT textLimit, TModule* module)
    : TControl(parent, resourceId, module), TextLimit(textLimit) {
    EnableTransfer();
}

// Defined here, where Validators.h makes TValidator a complete type, as deleting the held
// validator requires.
TEdit::~TEdit() = default;

void TEdit::SetupWindow() {
    // The base class comes first: the limit and the validator are applied to the widget, and calls
    // made before it existed changed just the members.
    TControl::SetupWindow();
    LimitText(TextLimit);
    InstallValidator();
}

void TEdit::SetValidator(TValidator* validator) {
    // The edit owns the validator, and null removes it. The old one is deleted at once while the
    // line's filter still points to it, so InstallValidator has to follow directly.
    Validator.reset(validator);
    InstallValidator();
}

void TEdit::InstallValidator() {
    // A multi-line edit has no input filter; its validator is asked in IsValid.
    auto* line = qobject_cast<QLineEdit*>(GetWidget());
    if (!line) {
        return;
    }
    const bool digitsOnly = (Attr.Style & ES_NUMBER) != 0;
    const QValidator* old = line->validator();
    line->setValidator(Validator || digitsOnly ? new EditInputFilter(Validator.get(), digitsOnly, line)
                                               : nullptr);
    // QLineEdit does not own its validator, so the old filter is deleted here, and not before the
    // line has let go of it.
    delete old;
}

bool TEdit::IsValid(bool reportError) {
    if (!Validator) {
        return true;
    }
    const std::string text = GetText();
    if (Validator->IsValid(text.c_str())) {
        return true;
    }
    if (reportError) {
        Validator->Error(Parent ? Parent : this);
        // The focus returns to the edit after the error has been reported, so the user can correct
        // the text.
        SetFocus();
    }
    return false;
}

// An edit without a window is not validated. With one, invalid text reports its error and keeps
// the window from closing.
bool TEdit::CanClose() { return TControl::CanClose() && (!IsWindow() || IsValid(true)); }

// Hands out a copy of the text to work on. The pointer is good until UnlockBuffer, and a second
// lock before then gives null.
char* TEdit::LockBuffer(UINT newSize) {
    if (!IsWindow() || BufferLocked) {
        return nullptr;
    }
    const std::string text = GetText();
    // At least the text and its zero fit: for "abc" a newSize of 0 gives 4 bytes and 10 gives 10,
    // the rest filled with zeros.
    Buffer.assign(std::max<std::size_t>(newSize, text.size() + 1), '\0');
    std::memcpy(Buffer.data(), text.data(), text.size());
    BufferLocked = true;
    return Buffer.data();
}

void TEdit::UnlockBuffer(const char* buffer, bool updateHandle) {
    // Takes just the pointer that LockBuffer returned; with another one the buffer stays locked.
    if (!BufferLocked || buffer != Buffer.data()) {
        return;
    }
    BufferLocked = false;
    if (updateHandle) {
        // strnlen keeps the read inside the buffer even if the caller has overwritten the last
        // zero.
        SetText(std::string(Buffer.data(), strnlen(Buffer.data(), Buffer.size())).c_str());
    }
    Buffer.clear();
}

// Lines are counted as displayed, so a wrapped paragraph counts once for each of its rows. On
// failure the caller's buffer is left untouched.
bool TEdit::GetLine(char* text, int size, int lineNumber) const {
    if (!text || size <= 0 || lineNumber < 0) {
        return false;
    }
    QString line;
    bool found = false;
    if (auto* single = qobject_cast<QLineEdit*>(GetWidget())) {
        found = lineNumber == 0;
        line = single->text();
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(GetWidget())) {
        QAbstractTextDocumentLayout* layout = multi->document()->documentLayout();
        int first = 0;
        for (QTextBlock block = multi->document()->begin(); block.isValid() && !found;
             block = block.next()) {
            // Asking for the block's extent lays it out at the edit's width.
            layout->blockBoundingRect(block);
            const QTextLayout* lines = block.layout();
            // A block without laid-out lines still counts as one, and reading it gives an empty
            // text.
            const int count = lines ? std::max(1, lines->lineCount()) : 1;
            if (lineNumber < first + count) {
                found = true;
                if (lines && lines->lineCount() > 0) {
                    const QTextLine piece = lines->lineAt(lineNumber - first);
                    line = block.text().mid(piece.textStart(), piece.textLength());
                }
            }
            first += count;
        }
    }
    if (!found) {
        return false;
    }
    const std::string bytes = detail::ToCp1252(line);
    // One byte is kept for the zero: with a size of 4, "hello" gives "hel", and the call still
    // succeeds.
    const std::size_t n = std::min(bytes.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(text, bytes.data(), n);
    text[n] = '\0';
    return true;
}

bool TEdit::IsModified() const {
    if (auto* line = qobject_cast<QLineEdit*>(GetWidget())) {
        return line->isModified();
    }
    if (auto* multi = qobject_cast<QPlainTextEdit*>(GetWidget())) {
        return multi->document()->isModified();
    }
    return false;
}

void TEdit::ClearModify() {
    if (auto* line = qobject_cast<QLineEdit*>(GetWidget())) {
        line->setModified(false);
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(GetWidget())) {
        multi->document()->setModified(false);
    }
}

void TEdit::SetSelection(int startPos, int endPos) {
    // The positions count bytes of the Windows text, so that form is needed to convert them. The
    // conversion also limits them to the text's end, beyond which QTextCursor would refuse to go.
    const std::string text = GetText();
    const int start = QtPosition(text, startPos);
    const int end = QtPosition(text, endPos);
    if (auto* line = qobject_cast<QLineEdit*>(GetWidget())) {
        line->setSelection(start, end - start);
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(GetWidget())) {
        QTextCursor cursor(multi->document());
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        multi->setTextCursor(cursor);
    }
}

void TEdit::GetSelection(int& startPos, int& endPos) const {
    startPos = endPos = 0;
    if (auto* line = qobject_cast<QLineEdit*>(GetWidget())) {
        // QLineEdit gives -1 as the start when nothing is selected, so the cursor position stands
        // in for both ends.
        startPos = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        endPos = line->hasSelectedText() ? line->selectionEnd() : startPos;
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(GetWidget())) {
        const QString text = multi->toPlainText();
        const QTextCursor cursor = multi->textCursor();
        startPos = WindowsPosition(text, cursor.selectionStart());
        endPos = WindowsPosition(text, cursor.selectionEnd());
    }
}

bool TEdit::CanUndo() const {
    if (auto* line = qobject_cast<QLineEdit*>(GetWidget())) {
        return line->isUndoAvailable();
    }
    if (auto* multi = qobject_cast<QPlainTextEdit*>(GetWidget())) {
        return multi->document()->isUndoAvailable();
    }
    return false;
}

void TEdit::Undo() {
    if (auto* line = qobject_cast<QLineEdit*>(GetWidget())) {
        line->undo();
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(GetWidget())) {
        multi->undo();
    }
}

void TEdit::Cut() {
    if (auto* line = qobject_cast<QLineEdit*>(GetWidget())) {
        line->cut();
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(GetWidget())) {
        multi->cut();
    }
}

void TEdit::Copy() {
    if (auto* line = qobject_cast<QLineEdit*>(GetWidget())) {
        line->copy();
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(GetWidget())) {
        multi->copy();
    }
}

void TEdit::Paste() {
    if (auto* line = qobject_cast<QLineEdit*>(GetWidget())) {
        line->paste();
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(GetWidget())) {
        multi->paste();
    }
}

void TEdit::DeleteSelection() {
    if (auto* line = qobject_cast<QLineEdit*>(GetWidget())) {
        line->del();
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(GetWidget())) {
        multi->textCursor().removeSelectedText();
    }
}

void TEdit::Clear() {
    // A user's command: the edit is modified afterwards.
    if (auto* line = qobject_cast<QLineEdit*>(GetWidget())) {
        // Selecting and deleting is an edit the user can undo; setting an empty text would discard
        // the undo history.
        line->selectAll();
        line->del();
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(GetWidget())) {
        multi->selectAll();
        multi->textCursor().removeSelectedText();
    }
}

bool TEdit::IsMultiLine() const { return (Attr.Style & ES_MULTILINE) != 0; }

void TEdit::LimitText(UINT textLimit) {
    TextLimit = textLimit;
    // The limit includes the terminating zero, so 11 allows 10 characters. Zero means 32767
    // characters. Setting the maximum also cuts text the line already holds.
    const int maxChars = textLimit > 0 ? static_cast<int>(textLimit) - 1 : 32767;
    if (auto* line = qobject_cast<QLineEdit*>(GetWidget())) {
        line->setMaxLength(maxChars);
    }
}

std::string TEdit::GetText() const {
    if (auto* line = qobject_cast<QLineEdit*>(GetWidget())) {
        return detail::ToCp1252(line->text());
    }
    if (auto* multi = qobject_cast<QPlainTextEdit*>(GetWidget())) {
        // Lines end in carriage return and line feed, as in a Windows edit.
        return detail::ToCp1252(multi->toPlainText().replace(QLatin1String("\n"), QLatin1String("\r\n")));
    }
    // Title serves until the widget exists. Typing does not update it, so afterwards the current
    // text has to come from the widget.
    return Title;
}

// A line end counts as two: two lines of one letter each have length 4.
int TEdit::GetTextLen() const { return static_cast<int>(GetText().size()); }

int TEdit::GetText(char* buffer, int size) const {
    return win::CopyToBuffer(GetText(), buffer, size);
}

void TEdit::SetText(const char* text) {
    std::string value = text ? text : "";
    // Cuts to leave room for the zero: with a limit of 5, "hello" becomes "hell". A limit of 0
    // cuts nothing.
    if (TextLimit > 0 && value.size() > TextLimit - 1) {
        value.resize(TextLimit - 1);
    }
    // Stored before the widget changes, because that change can send EN_CHANGE and run the
    // parent's handler inside this call.
    Title = value;
    if (auto* line = qobject_cast<QLineEdit*>(GetWidget())) {
        line->setText(detail::FromCp1252(value));
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(GetWidget())) {
        multi->setPlainText(detail::FromCp1252(value).replace(QLatin1String("\r\n"), QLatin1String("\n")));
        // Text set by the program counts as unmodified; QLineEdit::setText clears its flag by
        // itself.
        multi->document()->setModified(false);
    }
}

// The edit takes a fixed field of TextLimit bytes in the transfer buffer. That size is returned
// for every direction, and a direction other than get or set copies nothing.
UINT TEdit::Transfer(void* buffer, TTransferDirection direction) {
    if (direction == tdGetData) {
        auto* out = static_cast<char*>(buffer);
        // Clears the whole field first, so no bytes of a longer earlier text remain behind a
        // shorter one.
        std::memset(out, 0, TextLimit);
        GetText(out, static_cast<int>(TextLimit));
    } else if (direction == tdSetData) {
        // The buffer's text ends at its zero or at the limit.
        const char* in = static_cast<const char*>(buffer);
        SetText(std::string(in, strnlen(in, TextLimit)).c_str());
    }
    return TextLimit;
}

// ---------------------------------------------------------------------------

TStatic::TStatic(TWindow* parent, int id, const char* title, int x, int y, int w, int h, UINT textLimit,
                 TModule* module)
    : TControl(parent, id, title, x, y, w, h, module), TextLimit(textLimit) {
    // TControl's constructor made the control a tab stop; a static text takes no input, so that
    // bit is cleared again.
    Attr.Style = (Attr.Style | SS_LEFT) & ~WS_TABSTOP;
}

TStatic::TStatic(TWindow* parent, int resourceId, UINT textLimit, TModule* module)
    : TControl(parent, resourceId, module), TextLimit(textLimit) {}

// Title is enough here, since the user cannot change a label and SetText keeps Title current.
std::string TStatic::GetText() const { return Title; }

void TStatic::SetText(const char* text) {
    Title = text ? text : "";
    // The same rule as for an edit: the limit counts the zero, so 1 leaves an empty text. The cut
    // is made in Title, so GetText returns what the label shows.
    if (TextLimit > 0 && Title.size() > TextLimit - 1) {
        Title.resize(TextLimit - 1);
    }
    // Before the widget exists the text waits in Title, where CreateWidget picks it up.
    if (auto* label = qobject_cast<QLabel*>(GetWidget())) {
        label->setText(detail::FromCp1252(Title));
    }
}

} // namespace OWL
