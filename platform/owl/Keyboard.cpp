#include "platform/owl/Keyboard.h"

#include "platform/owl/WindowPrivate.h"

#include "platform/win/WinMessages.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>

#include <array>
#include <mutex>

namespace {

struct KeyTable {
    std::mutex mutex;
    std::array<bool, 256> down{};
    std::array<bool, 256> toggled{};
};

KeyTable& Keys() {
    static KeyTable table;
    return table;
}

bool ModifierDown(UINT virtKey) {
    if (!QGuiApplication::instance()) {
        return false;
    }
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    switch (virtKey) {
    case VK_SHIFT: return modifiers & Qt::ShiftModifier;
    case VK_CONTROL: return modifiers & Qt::ControlModifier;
    case VK_MENU: return modifiers & Qt::AltModifier;
    default: return false;
    }
}

// A key pressed over one of the program's windows may be released over a
// dialog or menu of Qt's own (a file dialog, say), which no window of ours
// sees. Once a key has been recorded, this filter records every key release
// the program gets, and forgets the held keys when the program loses the
// keyboard, so no key stays down for good.
class KeyReleaseRecorder : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease && watched->isWidgetType()) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if (!key->isAutoRepeat()) {
                ForgetKey(OWL::detail::VirtualKeyFromQt(key->key()));
            }
        } else if (event->type() == QEvent::ApplicationDeactivate) {
            ForgetAllKeys();
        }
        return false;
    }

private:
    static void ForgetKey(UINT virtKey) {
        if (virtKey == 0 || virtKey > 255) {
            return;
        }
        KeyTable& keys = Keys();
        std::lock_guard<std::mutex> lock(keys.mutex);
        keys.down[virtKey] = false;
    }

    static void ForgetAllKeys() {
        KeyTable& keys = Keys();
        std::lock_guard<std::mutex> lock(keys.mutex);
        keys.down.fill(false);
    }
};

void EnsureReleaseRecorder() {
    static QPointer<QObject> recorder;
    QCoreApplication* app = QCoreApplication::instance();
    if (recorder || !app || QThread::currentThread() != app->thread()) {
        return;
    }
    recorder = new KeyReleaseRecorder(app); // goes with the application
    app->installEventFilter(recorder);
}

} // namespace

SHORT GetKeyState(int virtKey) {
    if (virtKey <= 0 || virtKey > 255) {
        return 0;
    }
    const auto vk = static_cast<UINT>(virtKey);
    bool down = false;
    bool toggled = false;
    {
        KeyTable& keys = Keys();
        std::lock_guard<std::mutex> lock(keys.mutex);
        down = keys.down[vk];
        toggled = keys.toggled[vk];
    }
    down = down || ModifierDown(vk);
    return static_cast<SHORT>((down ? 0x8000 : 0) | (toggled ? 1 : 0));
}

BOOL GetKeyboardState(BYTE* keyState) {
    if (!keyState) {
        return FALSE;
    }
    for (int vk = 0; vk < 256; ++vk) {
        const SHORT state = GetKeyState(vk);
        keyState[vk] = static_cast<BYTE>((state < 0 ? 0x80 : 0) | (state & 1));
    }
    return TRUE;
}

namespace win::detail {

void RecordKeyEvent(UINT virtKey, bool down) {
    if (virtKey == 0 || virtKey > 255) {
        return;
    }
    EnsureReleaseRecorder();
    KeyTable& keys = Keys();
    std::lock_guard<std::mutex> lock(keys.mutex);
    if (down && !keys.down[virtKey]) {
        keys.toggled[virtKey] = !keys.toggled[virtKey];
    }
    keys.down[virtKey] = down;
}

} // namespace win::detail
