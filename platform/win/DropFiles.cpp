/*
 * Holds the dropped files in one process-wide map, from CreateDropHandle until DragFinish. A
 * handle is the address of its entry but serves only as a key, so a released or unknown one is not
 * found instead of being dereferenced. One mutex guards the map for all the calls.
 */
#include "platform/win/DropFiles.h"

#include "platform/win/TextBuffer.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

std::mutex& DropMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unordered_map<HDROP, std::unique_ptr<win::DroppedFiles>>& Drops() {
    static std::unordered_map<HDROP, std::unique_ptr<win::DroppedFiles>> drops;
    return drops;
}

// Calls `read` with the drop's files under the lock; false for an unknown handle.
template <typename Read>
bool WithDrop(HDROP drop, Read read) {
    // The lock is held while `read` runs, so `read` must not call back into these functions: the
    // mutex is not recursive.
    std::lock_guard<std::mutex> lock(DropMutex());
    auto it = Drops().find(drop);
    if (it == Drops().end()) {
        return false;
    }
    read(*it->second);
    return true;
}

} // namespace

namespace win {

HDROP CreateDropHandle(DroppedFiles files) {
    auto owned = std::make_unique<DroppedFiles>(std::move(files));
    // Moving the owning pointer into the map leaves the object where it is, so the address stays
    // right.
    auto handle = reinterpret_cast<HDROP>(owned.get());
    std::lock_guard<std::mutex> lock(DropMutex());
    Drops().emplace(handle, std::move(owned));
    return handle;
}

} // namespace win

UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size) {
    UINT result = 0;
    WithDrop(drop, [&](const win::DroppedFiles& files) {
        if (index == 0xFFFFFFFF) {
            result = static_cast<UINT>(files.Names.size());
            return;
        }
        if (index >= files.Names.size()) {
            return;
        }
        const std::string& name = files.Names[index];
        if (!buffer) {
            result = static_cast<UINT>(name.size());
            return;
        }
        // The cap keeps a size above 0x7FFFFFFF from turning negative as an int.
        result = static_cast<UINT>(win::CopyToBuffer(name, buffer, static_cast<int>(std::min<UINT>(size, 0x7FFFFFFF))));
    });
    return result;
}

// For an unknown handle the point is left unchanged and the result is FALSE.
BOOL DragQueryPoint(HDROP drop, POINT* point) {
    BOOL inClient = FALSE;
    WithDrop(drop, [&](const win::DroppedFiles& files) {
        if (point) {
            *point = files.Point;
        }
        inClient = files.InClient ? TRUE : FALSE;
    });
    return inClient;
}

void DragFinish(HDROP drop) {
    // Declared before the lock, so it is destroyed after it, and the names are freed once the
    // mutex is released.
    std::unique_ptr<win::DroppedFiles> released;
    std::lock_guard<std::mutex> lock(DropMutex());
    auto it = Drops().find(drop);
    if (it != Drops().end()) {
        released = std::move(it->second);
        Drops().erase(it);
    }
}
