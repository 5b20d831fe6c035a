/*
 * Keeps an ordered list of gadgets that the window owns and shows them in one row, inside a plain
 * row widget or a QStatusBar. Gadgets may be inserted before there is a widget: SetupWindow then
 * makes their widgets in list order, while a later Insert makes the new one at once. Each gadget's
 * widget is made inside the window's widget, so the gadgets' pointers are cleared when that widget
 * goes. The message bar stores its message apart from the hint shown over it, so ending the hint
 * can restore the message.
 */
#include "platform/owl/StatusBar.h"

#include "platform/owl/GdiPrivate.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QStatusBar>
#include <QWidget>

#include <algorithm>

namespace OWL {

// ---------------------------------------------------------------------------
// TGadgetWindow

TGadgetWindow::TGadgetWindow(TWindow* parent, TFont* font, TModule* module)
    : TWindow(parent, nullptr, module), Font(font ? font : new TGadgetWindowFont) {
    Attr.Style = (parent ? WS_CHILD : 0) | WS_VISIBLE | WS_CLIPSIBLINGS;
    Attr.X = Attr.Y = Attr.W = Attr.H = 0;
}

TGadgetWindow::~TGadgetWindow() {
    // The widget pointers are cleared while the gadgets still exist; the loop then deletes the
    // gadgets, which the list owns.
    ForgetGadgetWidgets();
    for (TGadget* gadget : Gadgets) {
        delete gadget;
    }
}

void TGadgetWindow::Insert(TGadget& gadget, TPlacement placement, TGadget* sibling) {
    auto position = Gadgets.end();
    if (sibling) {
        // An unknown sibling leaves the position at the end, whatever the placement; the end must
        // not be advanced, hence the test before the increment.
        position = std::find(Gadgets.begin(), Gadgets.end(), sibling);
        if (position != Gadgets.end() && placement == After) {
            ++position;
        }
    } else if (placement == Before) {
        position = Gadgets.begin();
    }
    // Taken before the insertion, which may reallocate the vector and invalidate `position`. With
    // A and B in the list, inserting C after A gives index 1 and the order A, C, B.
    const int index = static_cast<int>(position - Gadgets.begin());
    Gadgets.insert(position, &gadget);
    gadget.SetGadgetWindow(this);
    if (GetWidget()) {
        MakeGadgetWidget(gadget, index);
    }
}

TGadget* TGadgetWindow::Remove(TGadget& gadget) {
    auto it = std::find(Gadgets.begin(), Gadgets.end(), &gadget);
    if (it == Gadgets.end()) {
        return nullptr;
    }
    Gadgets.erase(it);
    // The caller gets back the gadget without its widget. The gadget is told and its pointer
    // cleared before the delete, so it never points to a destroyed widget.
    if (QWidget* widget = gadget.GetWidget()) {
        gadget.WidgetDestroyed();
        gadget.SetWidget(nullptr);
        delete widget;
    }
    gadget.SetGadgetWindow(nullptr);
    return &gadget;
}

TGadget* TGadgetWindow::GadgetWithId(int id) const {
    for (TGadget* gadget : Gadgets) {
        if (gadget->GetId() == id) {
            return gadget;
        }
    }
    return nullptr;
}

int TGadgetWindow::GetFontAverageCharWidth() const {
    QWidget* widget = GetWidget();
    if (widget) {
        return QFontMetrics(widget->font()).averageCharWidth();
    }
    // With no widget yet, the width is measured from the font description that CreateWidget also
    // uses.
    LOGFONT log{};
    Font->GetObject(log);
    return QFontMetrics(detail::MakeQFont(log, 1.0, nullptr)).averageCharWidth();
}

QWidget* TGadgetWindow::CreateWidget(QWidget* parentWidget) {
    auto* row = new QWidget(parentWidget);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    LOGFONT log{};
    Font->GetObject(log);
    row->setFont(detail::MakeQFont(log, 1.0, row));
    return row;
}

void TGadgetWindow::SetupWindow() {
    TWindow::SetupWindow();
    for (std::size_t i = 0; i < Gadgets.size(); ++i) {
        MakeGadgetWidget(*Gadgets[i], static_cast<int>(i));
    }
}

void TGadgetWindow::CleanupWindow() {
    ForgetGadgetWidgets();
    TWindow::CleanupWindow();
}

void TGadgetWindow::MakeGadgetWidget(TGadget& gadget, int index) {
    // Keeps one widget per gadget: a second call would otherwise leave the first widget in the row
    // with no gadget pointing to it.
    if (gadget.GetWidget()) {
        return;
    }
    QWidget* widget = gadget.CreateWidget(GetWidget());
    gadget.SetWidget(widget);
    PlaceGadgetWidget(gadget, index);
    // A child added to a parent that is already visible stays hidden until it is shown.
    widget->show();
}

void TGadgetWindow::PlaceGadgetWidget(TGadget& gadget, int index) {
    // Stretch 1 lets the gadget take the spare width; with 0 it gets none while another gadget
    // stretches.
    if (auto* layout = qobject_cast<QHBoxLayout*>(GetWidget()->layout())) {
        layout->insertWidget(index, gadget.GetWidget(), gadget.WideAsPossible ? 1 : 0);
    }
}

void TGadgetWindow::ForgetGadgetWidgets() {
    // The widgets go with the window's widget.
    for (TGadget* gadget : Gadgets) {
        if (gadget->GetWidget()) {
            gadget->WidgetDestroyed();
            gadget->SetWidget(nullptr);
        }
    }
}

// ---------------------------------------------------------------------------
// TMessageBar

TMessageBar::TMessageBar(TWindow* parent, TFont* font, TModule* module) : TGadgetWindow(parent, font, module) {
    auto* message = new TTextGadget(IDG_MESSAGE, TGadget::Recessed, TTextGadget::Left, 10);
    message->WideAsPossible = true;
    // Being in the list from the start, the message field ends up to the right of gadgets inserted
    // later with Before and no sibling.
    Insert(*message, After);
}

// Null when no gadget has the id or the first one that has it is not a text gadget, so callers
// test the result.
TTextGadget* TMessageBar::MessageGadget() const { return dynamic_cast<TTextGadget*>(GadgetWithId(IDG_MESSAGE)); }

void TMessageBar::SetText(const char* text) {
    Message = text ? text : "";
    // While a hint shows, the new message is just stored; SetHintText(nullptr) puts it in the
    // field.
    if (!ShowingHint) {
        if (TTextGadget* message = MessageGadget()) {
            message->SetText(Message.c_str());
        }
    }
}

const char* TMessageBar::GetText() const { return Message.c_str(); }

void TMessageBar::SetHintText(const char* text) {
    // An empty string is still a hint and blanks the field; null is what ends the hint.
    ShowingHint = text != nullptr;
    if (TTextGadget* message = MessageGadget()) {
        message->SetText(text ? text : Message.c_str());
    }
}

QWidget* TMessageBar::CreateWidget(QWidget* parentWidget) {
    auto* bar = new QStatusBar(parentWidget);
    LOGFONT log{};
    GetFont().GetObject(log);
    bar->setFont(detail::MakeQFont(log, 1.0, bar));
    return bar;
}

void TMessageBar::PlaceGadgetWidget(TGadget& gadget, int index) {
    if (auto* bar = qobject_cast<QStatusBar*>(GetWidget())) {
        bar->insertWidget(index, gadget.GetWidget(), gadget.WideAsPossible ? 1 : 0);
    }
}

// ---------------------------------------------------------------------------
// TStatusBar

TStatusBar::TStatusBar(TWindow* parent, TGadget::TBorderStyle borderStyle, UINT, TFont* font, TModule* module)
    : TMessageBar(parent, font, module), BorderStyle(borderStyle) {
    // The base constructor has already made the message field with a recessed border, so the
    // chosen style is applied afterwards. Other gadgets keep their own borders.
    if (TTextGadget* message = MessageGadget()) {
        message->SetBorderStyle(borderStyle);
    }
}

} // namespace OWL
