#include "platform/win/GlobalMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

#include <sys/mman.h>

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

// Blocks of this size and more (recordings' sample buffers) are laid out on
// 2 MiB boundaries and backed by huge pages where the system allows: their
// first writes (a recording read from a file or the database fills its whole
// buffer at once) then fault once per 2 MiB instead of once per 4 KiB page.
constexpr std::size_t LargeBlock = std::size_t{8} << 20;
constexpr std::size_t HugePage = std::size_t{2} << 20;

unsigned char* AllocateLarge(std::size_t bytes) {
    if (bytes > SIZE_MAX - HugePage) {
        return nullptr;
    }
    const std::size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
    void* data = std::aligned_alloc(HugePage, rounded);
    if (data != nullptr) {
        // Only advice: without huge pages the block works all the same.
        madvise(data, rounded, MADV_HUGEPAGE);
    }
    return static_cast<unsigned char*>(data);
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes) {
    auto* block = new (std::nothrow) Block;
    if (!block) {
        return nullptr;
    }
    if (bytes > 0) {
        if (flags & GMEM_ZEROINIT) {
            block->data = static_cast<unsigned char*>(std::calloc(bytes, 1));
        } else if (bytes >= LargeBlock) {
            block->data = AllocateLarge(bytes);
        } else {
            block->data = static_cast<unsigned char*>(std::malloc(bytes));
        }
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
