#include "platform/win/GlobalMemory.h"

#include "platform/win/LargeBuffer.h"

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
    // The bytes reserved for a large block (a whole number of huge pages);
    // 0 for a block of the ordinary heap.
    std::size_t capacity = 0;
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

// The memory of the last large block freed, kept for the next large block
// that fits it and needs at least half of it: an analysis rebuilt from its
// recording, or a recording opened after another was closed, then writes
// into pages that are already there instead of faulting in fresh ones,
// which costs far more than filling them. Only one is kept, and the system
// may take its pages back whenever it needs them (MADV_FREE). A block made
// from it is zero-filled first, whatever it was asked for: a new block
// never shows what the freed one held.
struct KeptMemory {
    unsigned char* data = nullptr;
    std::size_t capacity = 0;
};

KeptMemory& Kept() {
    static KeptMemory kept;
    return kept;
}

// Takes the kept memory for a large block of `bytes`, or gives nothing.
// Called with the blocks' lock held.
KeptMemory TakeKept(std::size_t bytes) {
    KeptMemory& kept = Kept();
    if (kept.data == nullptr || bytes > kept.capacity || bytes < kept.capacity / 2) {
        return {};
    }
    const KeptMemory taken = kept;
    kept = {};
    return taken;
}

// Keeps `data` (a large block's memory of `capacity` bytes) in place of the
// memory kept before, which is returned to be freed. Called with the
// blocks' lock held.
unsigned char* Keep(unsigned char* data, std::size_t capacity) {
    KeptMemory& kept = Kept();
    unsigned char* dropped = kept.data;
    madvise(data, capacity, MADV_FREE);
    kept = {data, capacity};
    return dropped;
}

// A large block's memory: the kept memory, zero-filled, when it fits, else
// fresh memory on huge pages (zero-filled when asked).
unsigned char* LargeMemory(std::size_t bytes, bool zeroed, std::size_t& capacity) {
    KeptMemory reused;
    {
        std::lock_guard<std::mutex> lock(BlocksMutex());
        reused = TakeKept(bytes);
    }
    if (reused.data != nullptr) {
        std::memset(reused.data, 0, bytes);
        capacity = reused.capacity;
        return reused.data;
    }
    unsigned char* data = win::AllocateLargeBuffer(bytes);
    if (data != nullptr) {
        capacity = win::LargeBufferCapacity(bytes);
        if (zeroed) {
            std::memset(data, 0, bytes);
        }
    }
    return data;
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes) {
    auto* block = new (std::nothrow) Block;
    if (!block) {
        return nullptr;
    }
    if (bytes > 0) {
        // Recordings' sample buffers are large buffers, on huge pages: a
        // recording read from a file or the database fills its whole buffer
        // at once.
        if (bytes >= win::kLargeBufferBytes) {
            block->data = LargeMemory(bytes, (flags & GMEM_ZEROINIT) != 0, block->capacity);
        } else if (flags & GMEM_ZEROINIT) {
            block->data = static_cast<unsigned char*>(std::calloc(bytes, 1));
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
    // Moved or cut by the heap: no longer a whole number of huge pages.
    block->capacity = 0;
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
        if (block->capacity > 0) {
            block->data = Keep(block->data, block->capacity);
        }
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
