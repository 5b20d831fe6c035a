#pragma once

// Named mutexes and the thread's last error code.
//
// A named mutex tells processes of the same user apart: the first object
// made with a name holds a lock for as long as it lives; an object made with
// the same name while the lock is held (in this process or another)
// reports that the mutex already existed. The lock is an flock'ed file in
// the user's runtime folder (RuntimeFolder.h), so it goes away with the
// process that held it, however that process ends.
//
//   OWL::TMutex appMutex("Calyra_App_Mutex");
//   if (appMutex.AlreadyExisted()) { /* a second start */ }

#include "platform/win/WinErrors.h"
#include "platform/win/WinTypes.h"
#include "shared/Export.h"


// The calling thread's last error code, set by the calls that say so.
CLY_EXPORT DWORD GetLastError();
CLY_EXPORT void SetLastError(DWORD error);

namespace OWL {

class CLY_EXPORT TMutex {
public:
    // Sets the last error to ERROR_ALREADY_EXISTS when the mutex existed,
    // ERROR_SUCCESS when this object made it, or the reason it could not
    // be made (ERROR_INVALID_NAME, ERROR_ACCESS_DENIED).
    explicit TMutex(const char* name);
    ~TMutex();
    TMutex(const TMutex&) = delete;
    TMutex& operator=(const TMutex&) = delete;

    // Whether another object held the mutex when this one was made.
    bool AlreadyExisted() const { return Existed; }
    // Whether this object holds the mutex.
    bool IsOwner() const { return Fd >= 0; }

private:
    int Fd = -1;
    bool Existed = false;
};

} // namespace OWL
