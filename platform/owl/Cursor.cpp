/*
 * Keeps one current cursor and one show count for the program and mirrors them into Qt's override
 * cursor. SetCursor and ShowCursor change that state and then call Apply, which decides the shape
 * to show. Cursor handles are addresses of entries in a fixed table, so they need no allocation or
 * release.
 */
#include "platform/owl/Cursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

#include <atomic>

namespace {

struct StandardCursor {
    int id;
    Qt::CursorShape shape;
};

// The numbers match the IDC_ constants in the header. The first entry must stay the arrow, because
// Current starts from it.
constexpr StandardCursor kCursors[] = {
    {32512, Qt::ArrowCursor},   {32513, Qt::IBeamCursor},     {32514, Qt::WaitCursor},
    {32515, Qt::CrossCursor},   {32646, Qt::SizeAllCursor},   {32644, Qt::SizeHorCursor},
    {32645, Qt::SizeVerCursor}, {32648, Qt::ForbiddenCursor}, {32649, Qt::PointingHandCursor},
    {32650, Qt::BusyCursor},    {32651, Qt::WhatsThisCursor},
};

HCURSOR HandleOf(const StandardCursor& c) {
    return reinterpret_cast<HCURSOR>(const_cast<StandardCursor*>(&c));
}

// Compares addresses and never dereferences the handle, so a null or foreign handle just yields
// null.
const StandardCursor* CursorOf(HCURSOR handle) {
    for (const auto& c : kCursors) {
        if (HandleOf(c) == handle) {
            return &c;
        }
    }
    return nullptr;
}

HCURSOR& Current() {
    static HCURSOR current = HandleOf(kCursors[0]);
    return current;
}

int& ShowCount() {
    static int count = 0;
    return count;
}

// True while this code has an override cursor on Qt's stack. Apply pushes at most one, so a single
// restore removes it.
bool& OverrideSet() {
    static bool set = false;
    return set;
}

// Shows the current cursor over the whole application: the standard arrow
// needs no override; anything else (or a hidden cursor) is one override
// cursor, replaced as the state changes.
void Apply() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Without a GUI application, or off its thread, only the state changes. It shows at the next
    // Apply that runs on the GUI thread.
    if (!app || QThread::currentThread() != app->thread()) {
        return;
    }
    const StandardCursor* c = CursorOf(Current());
    Qt::CursorShape shape = c ? c->shape : Qt::BlankCursor;
    if (ShowCount() < 0) {
        shape = Qt::BlankCursor;
    }
    if (shape == Qt::ArrowCursor) {
        if (OverrideSet()) {
            QGuiApplication::restoreOverrideCursor();
            OverrideSet() = false;
        }
        return;
    }
    // Changing the existing override instead of pushing another keeps the stack one deep.
    if (OverrideSet()) {
        QGuiApplication::changeOverrideCursor(QCursor(shape));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(shape));
        OverrideSet() = true;
    }
}

} // namespace

HCURSOR LoadCursor(HINSTANCE module, const char* id) {
    if (module) {
        return nullptr;
    }
    // The id is a number carried in the pointer, not text to read.
    const auto number = static_cast<int>(reinterpret_cast<std::uintptr_t>(id));
    for (const auto& c : kCursors) {
        if (c.id == number) {
            return HandleOf(c);
        }
    }
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR previous = Current();
    Current() = cursor;
    Apply();
    return previous;
}

HCURSOR GetCursor() { return Current(); }

// Hides add up: two hides take the count from 0 to -2, and the cursor returns only after two
// shows.
int ShowCursor(BOOL show) {
    ShowCount() += show ? 1 : -1;
    Apply();
    return ShowCount();
}

BOOL GetCursorPos(POINT* point) {
    if (!point) {
        return FALSE;
    }
    const QPoint p = QCursor::pos();
    *point = POINT{p.x(), p.y()};
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    QCursor::setPos(x, y);
    return TRUE;
}

namespace win {

int CursorShowCount() { return ShowCount(); }

int CursorId(HCURSOR cursor) {
    const StandardCursor* c = CursorOf(cursor);
    return c ? c->id : 0;
}

} // namespace win
