#pragma once

// The wait cursor for the life of the object (Hourglass nests, so waits
// within waits are fine).

#include "docview/DisplaySettings.h"

class TWaitCursor {
public:
    TWaitCursor() { Hourglass(true); }
    ~TWaitCursor() { Hourglass(false); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};
