#pragma once

// ResourceBuffer: a read-only stream buffer over one raw resource of a
// module, so that text and binary readers written for streams read
// resources too:
//
//   ResourceBuffer buffer(module, FindResource(module, MAKEINTRESOURCE(20), RT_RCDATA));
//   std::istream in(&buffer);

#include "platform/win/Resources.h"
#include "platform/win/WinTypes.h"
#include "shared/Export.h"

#include <streambuf>

class CLY_EXPORT ResourceBuffer : public std::streambuf {
public:
    static constexpr int kBufferSize = 4096;

    // Loads the resource; when it does not load (a null resource), the
    // buffer is at its end at once.
    ResourceBuffer(HINSTANCE module, HRSRC resource);
    ~ResourceBuffer() override;
    ResourceBuffer(const ResourceBuffer&) = delete;
    ResourceBuffer& operator=(const ResourceBuffer&) = delete;

protected:
    // Copies the next at most kBufferSize bytes of the resource into the
    // buffer; the end of file after the resource's last byte.
    int_type underflow() override;

private:
    HGLOBAL Loaded = nullptr;
    const char* ReadPointer = nullptr;
    char Buffer[kBufferSize];
    DWORD Remaining = 0;
};
