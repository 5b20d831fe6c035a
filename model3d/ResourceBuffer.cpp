/*
 * Feeds a module's raw resource to stream readers block by block: the constructor locks the
 * resource and leaves the get area empty, so the first read calls underflow, which copies in the
 * next block.
 */
#include "model3d/ResourceBuffer.h"

#include <algorithm>
#include <cstring>

ResourceBuffer::ResourceBuffer(HINSTANCE module, HRSRC resource) {
    setg(Buffer, Buffer, Buffer);
    Loaded = LoadResource(module, resource);
    if (Loaded) {
        Remaining = SizeofResource(module, resource);
        ReadPointer = static_cast<const char*>(LockResource(Loaded));
        if (!ReadPointer) {
            Remaining = 0;
        }
    }
}

ResourceBuffer::~ResourceBuffer() {
    if (Loaded) {
        FreeResource(Loaded);
    }
}

ResourceBuffer::int_type ResourceBuffer::underflow() {
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    if (Remaining == 0) {
        return traits_type::eof();
    }
    // A 5000-byte resource is served as 4096 bytes, then 904, then end of file.
    const DWORD count = std::min<DWORD>(Remaining, kBufferSize);
    std::memcpy(Buffer, ReadPointer, count);
    ReadPointer += count;
    Remaining -= count;
    setg(Buffer, Buffer, Buffer + count);
    return traits_type::to_int_type(Buffer[0]);
}
