#pragma once

// TModule: a library's (or the program's) resources, loaded by number.
//
// Each library owns one module and fills its resource tables in code,
// normally from a function that builds them once:
//
//   OWL::TModule& ImageModule() {
//       static OWL::TModule module("CLYDIB", [](win::ResourceModule& r) {
//           r.AddStrings({{32200, "Attempted to load an unknown image format."}});
//       });
//       return module;
//   }

#include "platform/win/Resources.h"
#include "platform/win/WinGdiTypes.h"
#include "platform/win/WinTypes.h"
#include "shared/Export.h"

#include <functional>
#include <string>

namespace OWL {

// A resource identifier: a number (the only kind the system uses).
class TResId {
public:
    constexpr TResId() = default;
    constexpr TResId(int id) : Id(id) {}
    constexpr int GetInt() const { return Id; }
    constexpr bool IsNull() const { return Id == 0; }
    constexpr operator int() const { return Id; }

private:
    int Id = 0;
};

class CLY_EXPORT TModule {
public:
    using TFiller = std::function<void(win::ResourceModule&)>;

    explicit TModule(const char* name, const TFiller& fill = {});
    virtual ~TModule();
    TModule(const TModule&) = delete;
    TModule& operator=(const TModule&) = delete;

    const char* GetName() const;
    HINSTANCE GetHandle() const { return Resources.Handle(); }
    HINSTANCE GetInstance() const { return GetHandle(); }
    operator HINSTANCE() const { return GetHandle(); }
    win::ResourceModule& GetResources() const { return Resources; }

    // String `id` into `buffer` (at most size - 1 bytes plus a zero); the
    // number of bytes copied, 0 when the module has no such string.
    int LoadString(UINT id, char* buffer, int size) const;
    // String `id`, empty when the module has none.
    std::string LoadString(UINT id) const;
    bool HasString(UINT id) const;

    // A new device bitmap made from bitmap resource `id` (the caller
    // deletes it), null when the module has none.
    HBITMAP LoadBitmap(TResId id) const;
    // A new menu made from menu resource `id`, null when there is none.
    HMENU LoadMenu(TResId id) const;

private:
    mutable win::ResourceModule Resources;
};

} // namespace OWL

// Bitmap and menu resources of a module handle, as the Windows calls.
CLY_EXPORT HBITMAP LoadBitmap(HINSTANCE module, UINT id);
CLY_EXPORT HMENU LoadMenu(HINSTANCE module, UINT id);
