#include "platform/win/GlobalMemory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

namespace {

struct Block {
    unsigned char* data = nullptr;
    std::size_t size = 0;
    unsigned locks = 0;
};

// Every live block, so that a stale or foreign handle is refused instead of
// dereferenced.
std::mutex& BlocksMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unordered_set<Block*>& Blocks() {
    static std::unordered_set<Block*> blocks;
    return blocks;
}

Block* Find(HGLOBAL handle) {
    auto* block = reinterpret_cast<Block*>(handle);
    return Blocks().count(block) ? block : nullptr;
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes) {
    auto* block = new (std::nothrow) Block;
    if (!block) {
        return nullptr;
    }
    if (bytes > 0) {
        block->data = static_cast<unsigned char*>((flags & GMEM_ZEROINIT) ? std::calloc(bytes, 1)
                                                                          : std::malloc(bytes));
        if (!block->data) {
            delete block;
            return nullptr;
        }
    }
    block->size = bytes;
    std::lock_guard<std::mutex> lock(BlocksMutex());
    Blocks().insert(block);
    return reinterpret_cast<HGLOBAL>(block);
}

HGLOBAL GlobalReAlloc(HGLOBAL handle, std::size_t bytes, UINT flags) {
    std::lock_guard<std::mutex> lock(BlocksMutex());
    Block* block = Find(handle);
    if (!block || block->locks > 0) {
        return nullptr;
    }
    if (flags & GMEM_MODIFY) {
        return handle;
    }
    unsigned char* data = nullptr;
    if (bytes > 0) {
        data = static_cast<unsigned char*>(std::realloc(block->data, bytes));
        if (!data) {
            return nullptr;
        }
        if ((flags & GMEM_ZEROINIT) && bytes > block->size) {
            std::memset(data + block->size, 0, bytes - block->size);
        }
    } else {
        std::free(block->data);
    }
    block->data = data;
    block->size = bytes;
    return handle;
}

void* GlobalLock(HGLOBAL handle) {
    std::lock_guard<std::mutex> lock(BlocksMutex());
    Block* block = Find(handle);
    if (!block || !block->data) {
        return nullptr;
    }
    if (block->locks < GMEM_LOCKCOUNT) {
        ++block->locks;
    }
    return block->data;
}

BOOL GlobalUnlock(HGLOBAL handle) {
    std::lock_guard<std::mutex> lock(BlocksMutex());
    Block* block = Find(handle);
    if (!block || block->locks == 0) {
        return FALSE;
    }
    --block->locks;
    return block->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
    Block* block = nullptr;
    {
        std::lock_guard<std::mutex> lock(BlocksMutex());
        block = Find(handle);
        if (!block) {
            return handle;
        }
        Blocks().erase(block);
    }
    std::free(block->data);
    delete block;
    return nullptr;
}

std::size_t GlobalSize(HGLOBAL handle) {
    std::lock_guard<std::mutex> lock(BlocksMutex());
    Block* block = Find(handle);
    return block ? block->size : 0;
}

UINT GlobalFlags(HGLOBAL handle) {
    std::lock_guard<std::mutex> lock(BlocksMutex());
    Block* block = Find(handle);
    return block ? block->locks : GMEM_INVALID_HANDLE;
}
