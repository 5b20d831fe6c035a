#pragma once

// Gadgets: the small fields of a gadget window (a status bar). A gadget is
// not a window of its own; its gadget window owns it and shows it as a Qt
// widget (a label) once the gadget window exists.
//
//   auto* clock = new OWL::TTimeGadget(&OWL::TTimeGadget::GetSystemTime, 78,
//                                      OWL::TGadget::Recessed, OWL::TTextGadget::Center, 8);
//   statusBar->Insert(*clock, OWL::TGadgetWindow::After);

#include "platform/owl/GdiObjects.h"
#include "shared/Export.h"

#include <functional>
#include <memory>
#include <string>

class QLabel;
class QTimer;
class QWidget;

namespace OWL {

class TGadgetWindow;

// The font of a gadget window: the system's status font at `pointSize`
// points (at 96 dots per inch).
class CLY_EXPORT TGadgetWindowFont : public TFont {
public:
    explicit TGadgetWindowFont(int pointSize = 9, bool bold = false, bool italic = false);
};

class CLY_EXPORT TGadget {
public:
    enum TBorderStyle { None, Plain, Raised, Recessed, Embossed };

    explicit TGadget(int id = 0, TBorderStyle borderStyle = None);
    virtual ~TGadget();
    TGadget(const TGadget&) = delete;
    TGadget& operator=(const TGadget&) = delete;

    int GetId() const { return Id; }
    TBorderStyle GetBorderStyle() const { return BorderStyle; }
    void SetBorderStyle(TBorderStyle borderStyle);
    TGadgetWindow* GetGadgetWindow() const { return Window; }
    // The gadget's widget (null while its window has none).
    QWidget* GetWidget() const { return Widget; }
    // Takes the rest of the window's width.
    bool WideAsPossible = false;

    // The size the gadget wants in a bar that tiles its gadgets itself (a
    // height of 0 takes the bar's height), and the place the bar gave it
    // in its client area.
    virtual void GetDesiredSize(TSize& size) const;
    const TRect& GetBounds() const { return Bounds; }
    virtual void SetBounds(const TRect& bounds);
    // Asks whoever handles the gadget's command whether it is enabled
    // (button gadgets); other gadgets have nothing to ask.
    virtual void CommandEnable() {}

protected:
    friend class TGadgetWindow;
    // Makes the widget that shows the gadget, under `parent` (whose font it takes).
    virtual QWidget* CreateWidget(QWidget* parent) = 0;
    // The widget goes with its window's widget.
    virtual void WidgetDestroyed() {}
    void SetGadgetWindow(TGadgetWindow* window) { Window = window; }
    void SetWidget(QWidget* widget) { Widget = widget; }

private:
    int Id;
    TBorderStyle BorderStyle;
    TGadgetWindow* Window = nullptr;
    QWidget* Widget = nullptr; // owned by the gadget window's widget
    TRect Bounds;
};

// A field of text, `numChars` average characters wide (the width follows
// the gadget window's font).
class CLY_EXPORT TTextGadget : public TGadget {
public:
    enum TAlign { Left, Center, Right };

    TTextGadget(int id = 0, TBorderStyle borderStyle = Recessed, TAlign align = Left,
                UINT numChars = 10, const char* text = nullptr);

    // Text in code page 1252.
    void SetText(const char* text);
    const char* GetText() const { return Text.c_str(); }
    TAlign GetAlign() const { return Align; }
    UINT GetNumChars() const { return NumChars; }

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    QLabel* GetLabel() const;
    void FitWidth(QLabel& label) const;

private:
    TAlign Align;
    UINT NumChars;
    std::string Text;
};

// The time of day, refreshed every second while its window exists.
class CLY_EXPORT TTimeGadget : public TTextGadget {
public:
    // Writes the text to show for the current time.
    using TGetTimeFunc = std::function<void(std::string& text)>;

    explicit TTimeGadget(TGetTimeFunc timeFunc = &TTimeGadget::GetSystemTime, int id = 0,
                         TBorderStyle borderStyle = Recessed, TAlign align = Center, UINT numChars = 12,
                         const char* text = nullptr);
    ~TTimeGadget() override;

    // The local time of day from the system clock, "HH:MM:SS".
    static void GetSystemTime(std::string& text);
    // Shows the time now (the gadget's timer calls it every second).
    void UpdateTime();

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void WidgetDestroyed() override;

private:
    TGetTimeFunc TimeFunc;
    std::unique_ptr<QTimer> Timer;
};

} // namespace OWL
