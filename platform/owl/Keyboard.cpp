#include "platform/owl/Keyboard.h"

#include "platform/win/WinMessages.h"

#include <QGuiApplication>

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

namespace win::detail {

void RecordKeyEvent(UINT virtKey, bool down) {
    if (virtKey == 0 || virtKey > 255) {
        return;
    }
    KeyTable& keys = Keys();
    std::lock_guard<std::mutex> lock(keys.mutex);
    if (down && !keys.down[virtKey]) {
        keys.toggled[virtKey] = !keys.toggled[virtKey];
    }
    keys.down[virtKey] = down;
}

} // namespace win::detail
