/*
 * Shows gadgets as Qt labels inside a gadget window's widget. A gadget holds its own id, border
 * style, bounds and text, so these can be set before a widget exists; CreateWidget then builds the
 * label from the stored text, alignment and border. Later changes go to the stored value first and
 * then to the label, if there is one. The clock gadget adds a one-second timer that lives from
 * CreateWidget to WidgetDestroyed and feeds new text through SetText.
 */
#include "platform/owl/Gadgets.h"

#include "platform/owl/QtText.h"
#include "platform/owl/StatusBar.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <ctime>

namespace OWL {

namespace {

void ApplyBorder(QLabel& label, TGadget::TBorderStyle style) {
    switch (style) {
    case TGadget::None: label.setFrameStyle(QFrame::NoFrame); break;
    case TGadget::Plain: label.setFrameStyle(QFrame::Box | QFrame::Plain); break;
    case TGadget::Raised: label.setFrameStyle(QFrame::Panel | QFrame::Raised); break;
    case TGadget::Recessed: label.setFrameStyle(QFrame::Panel | QFrame::Sunken); break;
    case TGadget::Embossed: label.setFrameStyle(QFrame::StyledPanel | QFrame::Raised); break;
    }
}

Qt::Alignment ToQtAlignment(TTextGadget::TAlign align) {
    switch (align) {
    case TTextGadget::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
    case TTextGadget::Right: return Qt::AlignRight | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Inner margin of a text field on each side, in pixels.
constexpr int kTextMargin = 2;

} // namespace

// The negative height asks for a character height rather than a cell height. Adding 36, half of
// 72, rounds to the nearest pixel: 11 points give (1056 + 36) / 72 = 15, where plain division
// would give 14.
TGadgetWindowFont::TGadgetWindowFont(int pointSize, bool bold, bool italic)
    : TFont("Tahoma", -(pointSize * 96 + 36) / 72, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL,
            DEFAULT_PITCH | FF_DONTCARE, italic) {}

// ---------------------------------------------------------------------------
// TGadget

TGadget::TGadget(int id, TBorderStyle borderStyle) : Id(id), BorderStyle(borderStyle) {}

TGadget::~TGadget() = default;

// Without a widget there is no size hint to ask, so the answer is 0 by 0.
void TGadget::GetDesiredSize(TSize& size) const {
    size = Widget ? TSize(Widget->sizeHint().width(), Widget->sizeHint().height()) : TSize(0, 0);
}

void TGadget::SetBounds(const TRect& bounds) {
    Bounds = bounds;
    if (Widget) {
        Widget->setGeometry(bounds.left, bounds.top, bounds.Width(), bounds.Height());
    }
}

void TGadget::SetBorderStyle(TBorderStyle borderStyle) {
    BorderStyle = borderStyle;
    if (auto* label = qobject_cast<QLabel*>(Widget)) {
        ApplyBorder(*label, BorderStyle);
    }
}

// ---------------------------------------------------------------------------
// TTextGadget

TTextGadget::TTextGadget(int id, TBorderStyle borderStyle, TAlign align, UINT numChars, const char* text)
    : TGadget(id, borderStyle), Align(align), NumChars(numChars), Text(text ? text : "") {}

// Null counts as empty text. With no label yet the text is only kept, and CreateWidget shows it
// later.
void TTextGadget::SetText(const char* text) {
    Text = text ? text : "";
    if (QLabel* label = GetLabel()) {
        label->setText(detail::FromCp1252(Text));
        if (!WideAsPossible) {
            FitWidth(*label);
        }
    }
}

// The gadget is as wide as its number of characters, and wider when its
// text needs more room, so a status text is never cut off.
void TTextGadget::FitWidth(QLabel& label) const {
    // With 8 characters averaging 6 pixels, a text 60 pixels wide and a 1-pixel frame, the width
    // is max(48, 60) + 2 * (1 + 2) = 66.
    const QFontMetrics metrics(label.font());
    const int chars = static_cast<int>(NumChars) * metrics.averageCharWidth();
    const int text = metrics.horizontalAdvance(label.text());
    label.setFixedWidth(std::max(chars, text) + 2 * (label.frameWidth() + kTextMargin));
}

QLabel* TTextGadget::GetLabel() const { return qobject_cast<QLabel*>(GetWidget()); }

QWidget* TTextGadget::CreateWidget(QWidget* parent) {
    auto* label = new QLabel(detail::FromCp1252(Text), parent);
    // The border comes before FitWidth, which counts the label's frame width.
    ApplyBorder(*label, GetBorderStyle());
    label->setAlignment(ToQtAlignment(Align));
    label->setContentsMargins(kTextMargin, 0, kTextMargin, 0);
    // Plain text keeps Qt from reading markup in a text that contains tags.
    label->setTextFormat(Qt::PlainText);
    if (!WideAsPossible) {
        FitWidth(*label);
    } else {
        label->setMinimumWidth(0);
    }
    return label;
}

// ---------------------------------------------------------------------------
// TTimeGadget

TTimeGadget::TTimeGadget(TGetTimeFunc timeFunc, int id, TBorderStyle borderStyle, TAlign align, UINT numChars,
                         const char* text)
    : TTextGadget(id, borderStyle, align, numChars, text), TimeFunc(std::move(timeFunc)) {}

// Defined here, where QTimer is a complete type; the header only declares it, and unique_ptr needs
// the full type to delete it.
TTimeGadget::~TTimeGadget() = default;

void TTimeGadget::GetSystemTime(std::string& text) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%H:%M:%S", &local);
    text = buffer;
}

void TTimeGadget::UpdateTime() {
    if (!TimeFunc) {
        return;
    }
    std::string text;
    TimeFunc(text);
    // An unchanged text is skipped, which spares the label a new text and width.
    if (text != GetText()) {
        SetText(text.c_str());
    }
}

QWidget* TTimeGadget::CreateWidget(QWidget* parent) {
    QWidget* widget = TTextGadget::CreateWidget(parent);
    Timer = std::make_unique<QTimer>();
    Timer->setInterval(1000);
    // The lambda holds a bare this; the gadget owns the timer, so no tick can outlive it.
    QObject::connect(Timer.get(), &QTimer::timeout, [this] { UpdateTime(); });
    Timer->start();
    // The label is set before UpdateTime can show the time in it.
    SetWidget(widget);
    UpdateTime();
    return widget;
}

void TTimeGadget::WidgetDestroyed() { Timer.reset(); }

} // namespace OWL
