/*
 * Keeps one library's resources in maps by number and serves them through Windows-style calls. An
 * HINSTANCE is the address of a ResourceModule and an HRSRC or HGLOBAL the address of a byte
 * vector inside it, so the free functions at the end only cast and forward to the module. Bitmaps
 * are checked and repacked when stored; bitmaps and raw data may also be registered as makers that
 * run at the first look-up. The module's mutex guards the maps, but look-ups other than FindString
 * return pointers into them that are used after the lock is released.
 */
#include "platform/win/Resources.h"

#include "platform/win/WinGdiTypes.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace win {

namespace {

// The packed DIB of the bitmap file's bytes; nothing when they are no
// usable bitmap file.
std::optional<std::vector<BYTE>> PackedDibOf(const BYTE* data, std::size_t size) {
    // Guarantees that both headers can be read and that the subtraction of the file header size
    // below cannot wrap around.
    if (!data || size < kBitmapFileHeaderSize + sizeof(BITMAPINFOHEADER)) {
        return std::nullopt;
    }
    const BITMAPFILEHEADER file = ReadBitmapFileHeader(data);
    if (file.bfType != kBitmapFileType) {
        return std::nullopt;
    }
    BITMAPINFOHEADER header;
    // Copied rather than cast, because the header's place in the byte buffer need not be aligned
    // for its fields.
    std::memcpy(&header, data + kBitmapFileHeaderSize, sizeof header);
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biSize > size - kBitmapFileHeaderSize ||
        header.biWidth <= 0 || header.biHeight == 0 || header.biPlanes != 1) {
        return std::nullopt;
    }
    const std::size_t infoEnd = kBitmapFileHeaderSize + header.biSize;
    std::size_t colours = header.biClrUsed;
    // A zero biClrUsed means a full palette for up to 8 bits a pixel: 4 bits give 16 entries (64
    // bytes), 8 bits give 256 (1024 bytes). Deeper images get a table only when biClrUsed asks for
    // one.
    if (colours == 0 && header.biBitCount <= 8) {
        colours = std::size_t{1} << header.biBitCount;
    }
    std::size_t tableBytes = colours * sizeof(RGBQUAD);
    // With the plain info header the three colour masks follow it as separate DWORDs, 12 bytes in
    // all; larger headers hold the masks inside biSize, so adding them again would shift the bits.
    if (header.biCompression == BI_BITFIELDS && header.biSize == sizeof(BITMAPINFOHEADER)) {
        tableBytes += 3 * sizeof(DWORD);
    }
    if (infoEnd + tableBytes > size) {
        return std::nullopt;
    }
    // The packed DIB is the header, the colour table and the bits, which
    // start where the file header says.
    const std::size_t bitsOffset = file.bfOffBits >= infoEnd + tableBytes ? file.bfOffBits
                                                                          : infoEnd + tableBytes;
    // An offset pointing into the headers or colour table has been raised to the end of the table.
    // For an 8-bit file with a 14-byte file header, a 40-byte info header and a full palette, the
    // bits start at 1078 or later.
    if (bitsOffset > size) {
        return std::nullopt;
    }
    // A negative height marks a top-down image. It is widened to 64 bits before negation because
    // the smallest 32-bit value has no positive counterpart.
    const std::size_t rows = static_cast<std::size_t>(
        header.biHeight < 0 ? -static_cast<std::int64_t>(header.biHeight) : header.biHeight);
    // Only uncompressed formats have a size that follows from the dimensions; for others
    // everything up to the end of the file is taken.
    const std::size_t bitsBytes =
        (header.biCompression == BI_RGB || header.biCompression == BI_BITFIELDS)
            ? DibRowBytes(header.biWidth, header.biBitCount) * rows
            : size - bitsOffset;
    if (bitsOffset + bitsBytes > size) {
        return std::nullopt;
    }
    std::vector<BYTE> dib;
    dib.reserve(header.biSize + tableBytes + bitsBytes);
    // Joins two ranges and leaves out any gap between table and bits, since a packed DIB has no
    // offset field to describe one.
    dib.insert(dib.end(), data + kBitmapFileHeaderSize, data + infoEnd + tableBytes);
    dib.insert(dib.end(), data + bitsOffset, data + bitsOffset + bitsBytes);
    return dib;
}

} // namespace

ResourceModule::ResourceModule(std::string name) : name_(std::move(name)) {}

void ResourceModule::AddString(UINT id, std::string text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (text.empty()) {
        strings_.erase(id);
    } else {
        strings_[id] = std::move(text);
    }
}

void ResourceModule::AddStrings(std::initializer_list<std::pair<UINT, const char*>> entries) {
    // Takes no lock here: AddString locks for each entry, and the mutex is not recursive. A null
    // text goes the way of an empty one and removes the entry.
    for (const auto& [id, text] : entries) {
        AddString(id, text ? text : "");
    }
}

std::optional<std::string> ResourceModule::FindString(UINT id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = strings_.find(id);
    if (it == strings_.end()) {
        return std::nullopt;
    }
    // Returns a copy, so the caller's text stays valid when another thread replaces the string.
    return it->second;
}

bool ResourceModule::AddBitmapFile(UINT id, const BYTE* data, std::size_t size) {
    std::optional<std::vector<BYTE>> dib = PackedDibOf(data, size);
    if (!dib) {
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    bitmaps_[id] = std::move(*dib);
    // A number has either a finished bitmap or a waiting maker; dropping the maker keeps the newer
    // bitmap in force.
    bitmapMakers_.erase(id);
    return true;
}

void ResourceModule::AddLazyBitmapFile(UINT id, BitmapMaker make) {
    std::lock_guard<std::mutex> lock(mutex_);
    // FindBitmap looks at finished bitmaps first, so an old one left here would hide the new
    // maker. Erasing it also ends the life of pointers FindBitmap gave out for this number.
    bitmaps_.erase(id);
    bitmapMakers_[id] = std::make_shared<BitmapMaker>(std::move(make));
}

const std::vector<BYTE>* ResourceModule::FindBitmap(UINT id) const {
    std::shared_ptr<BitmapMaker> make;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = bitmaps_.find(id);
        if (it != bitmaps_.end()) {
            return &it->second;
        }
        auto waiting = bitmapMakers_.find(id);
        if (waiting == bitmapMakers_.end()) {
            return nullptr;
        }
        // Sharing ownership keeps the maker alive while it runs unlocked, even if another thread
        // replaces or removes its entry.
        make = waiting->second;
    }
    // Made outside the lock: a maker may look up other resources. When two
    // threads make it at once, the first one stored wins; a bitmap added
    // meanwhile stays.
    const std::vector<BYTE> file = *make ? (*make)() : std::vector<BYTE>{};
    std::optional<std::vector<BYTE>> dib = PackedDibOf(file.data(), file.size());
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = bitmaps_.find(id);
    if (it != bitmaps_.end()) {
        return &it->second;
    }
    auto waiting = bitmapMakers_.find(id);
    if (waiting == bitmapMakers_.end()) {
        return nullptr; // withdrawn meanwhile
    }
    // Removed even when the bytes proved unusable, so later look-ups return null at once instead
    // of running the maker again.
    bitmapMakers_.erase(waiting);
    if (!dib) {
        return nullptr;
    }
    // Map entries do not move when others are added, so this pointer survives insertions under
    // other numbers.
    return &bitmaps_.emplace(id, std::move(*dib)).first->second;
}

void ResourceModule::AddIconImage(UINT id, std::vector<BYTE> imageFile) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Appends, so repeated calls collect sizes instead of replacing. Growth may move the pictures,
    // so a reference to a single one does not outlast a further call for the same number.
    icons_[id].push_back(std::move(imageFile));
}

const std::vector<std::vector<BYTE>>* ResourceModule::FindIcon(UINT id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = icons_.find(id);
    return it == icons_.end() ? nullptr : &it->second;
}

void ResourceModule::AddMenu(UINT id, MenuTemplate menu) {
    std::lock_guard<std::mutex> lock(mutex_);
    menus_[id] = std::move(menu);
}

const MenuTemplate* ResourceModule::FindMenu(UINT id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = menus_.find(id);
    return it == menus_.end() ? nullptr : &it->second;
}

void ResourceModule::AddAccelerators(UINT id, std::vector<AcceleratorTemplate> table) {
    std::lock_guard<std::mutex> lock(mutex_);
    accelerators_[id] = std::move(table);
}

const std::vector<AcceleratorTemplate>* ResourceModule::FindAccelerators(UINT id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = accelerators_.find(id);
    return it == accelerators_.end() ? nullptr : &it->second;
}

void ResourceModule::AddDialog(UINT id, DialogTemplate dialog) {
    std::lock_guard<std::mutex> lock(mutex_);
    dialogs_[id] = std::move(dialog);
}

const DialogTemplate* ResourceModule::FindDialog(UINT id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = dialogs_.find(id);
    return it == dialogs_.end() ? nullptr : &it->second;
}

namespace {

std::string NumberedTypeKey(UINT type) { return "#" + std::to_string(type); }

// Upper-cases only a to z, independent of the locale, so "wave" and "WAVE" share a key. A type
// named "#10" gives the same key as the number 10.
std::string NamedTypeKey(const std::string& type) {
    std::string key = type;
    for (char& c : key) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return key;
}

} // namespace

void ResourceModule::AddSlot(const DataKey& key, DataSlot slot) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& old = data_[key];
    // Bytes already made may be in use through a handle, so they move to replacedData_, which
    // holds them as long as the module. A slot still waiting for its maker has nothing to keep.
    if (old.bytes) {
        replacedData_.push_back(std::move(old.bytes));
    }
    old = std::move(slot);
}

const std::vector<BYTE>* ResourceModule::FindSlot(const DataKey& key) const {
    std::shared_ptr<DataMaker> make;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = data_.find(key);
        if (it == data_.end()) {
            return nullptr;
        }
        if (it->second.bytes) {
            return it->second.bytes.get();
        }
        make = it->second.make;
    }
    // Made outside the lock: a maker may look up other resources. When two
    // threads make the same resource at once, the first one stored wins.
    auto made = std::make_shared<const std::vector<BYTE>>(make ? (*make)() : std::vector<BYTE>{});
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = data_.find(key);
    if (it == data_.end()) {
        replacedData_.push_back(std::move(made)); // withdrawn meanwhile
        return nullptr;
    }
    if (!it->second.bytes) {
        // From here the slot is finished: the bytes are set and the maker is released with
        // whatever it captured. Later look-ups return the same address.
        it->second.bytes = std::move(made);
        it->second.make.reset();
    }
    return it->second.bytes.get();
}

void ResourceModule::RemoveSlot(const DataKey& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = data_.find(key);
    if (it != data_.end()) {
        if (it->second.bytes) {
            replacedData_.push_back(std::move(it->second.bytes));
        }
        data_.erase(it);
    }
}

void ResourceModule::AddData(UINT type, UINT id, std::vector<BYTE> bytes) {
    AddSlot({NumberedTypeKey(type), id}, {std::make_shared<const std::vector<BYTE>>(std::move(bytes)), nullptr});
}

void ResourceModule::AddData(UINT type, UINT id, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const BYTE*>(data);
    // Null data makes an empty resource whatever the size says; it is still found, with size 0.
    AddData(type, id, bytes ? std::vector<BYTE>(bytes, bytes + size) : std::vector<BYTE>{});
}

void ResourceModule::RemoveData(UINT type, UINT id) { RemoveSlot({NumberedTypeKey(type), id}); }

const std::vector<BYTE>* ResourceModule::FindData(UINT type, UINT id) const {
    return FindSlot({NumberedTypeKey(type), id});
}

void ResourceModule::AddData(const std::string& type, UINT id, std::vector<BYTE> bytes) {
    AddSlot({NamedTypeKey(type), id}, {std::make_shared<const std::vector<BYTE>>(std::move(bytes)), nullptr});
}

const std::vector<BYTE>* ResourceModule::FindData(const std::string& type, UINT id) const {
    return FindSlot({NamedTypeKey(type), id});
}

void ResourceModule::RemoveData(const std::string& type, UINT id) { RemoveSlot({NamedTypeKey(type), id}); }

void ResourceModule::AddLazyData(UINT type, UINT id, DataMaker make) {
    AddSlot({NumberedTypeKey(type), id}, {nullptr, std::make_shared<DataMaker>(std::move(make))});
}

void ResourceModule::AddLazyData(const std::string& type, UINT id, DataMaker make) {
    AddSlot({NamedTypeKey(type), id}, {nullptr, std::make_shared<DataMaker>(std::move(make))});
}

} // namespace win

namespace {

// A type or name made with MAKEINTRESOURCE (a number below 0x10000)
// rather than a pointer to text.
bool IsResourceNumber(const char* name) { return reinterpret_cast<std::uintptr_t>(name) < 0x10000; }

UINT ResourceNumber(const char* name) {
    return static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name));
}

// The handle is the vector's own address, so size and bytes are reached without the module or its
// lock.
const std::vector<BYTE>* DataOf(HRSRC resource) {
    return reinterpret_cast<const std::vector<BYTE>*>(resource);
}

} // namespace

HRSRC FindResource(HINSTANCE module, const char* name, const char* type) {
    if (!module) {
        return nullptr;
    }
    const win::ResourceModule* resources = win::ResourceModule::FromHandle(module);
    // The type must be tested first: a small number is no readable address, and building a string
    // from it would crash. The name is always taken as a number.
    const auto* data = IsResourceNumber(type) ? resources->FindData(ResourceNumber(type), ResourceNumber(name))
                                              : resources->FindData(std::string(type), ResourceNumber(name));
    return reinterpret_cast<HRSRC>(const_cast<std::vector<BYTE>*>(data));
}

HGLOBAL LoadResource(HINSTANCE, HRSRC resource) {
    // Nothing is loaded or copied; the same address passes on under the other handle type, and
    // null stays null.
    return reinterpret_cast<HGLOBAL>(resource);
}

DWORD SizeofResource(HINSTANCE, HRSRC resource) {
    return resource ? static_cast<DWORD>(DataOf(resource)->size()) : 0;
}

void* LockResource(HGLOBAL loaded) {
    if (!loaded) {
        return nullptr;
    }
    auto* data = reinterpret_cast<std::vector<BYTE>*>(loaded);
    // Points at the stored bytes themselves, shared by every look-up of the resource and created
    // as const, so callers must only read them.
    return data->data();
}

BOOL FreeResource(HGLOBAL) {
    // For this Windows call zero means success, so FALSE reports no error.
    return FALSE;
}

int LoadString(HINSTANCE module, UINT id, char* buffer, int size) {
    if (!buffer || size <= 0) {
        return 0;
    }
    // Done before the look-up, so that each failure below leaves an empty string in the buffer.
    buffer[0] = '\0';
    if (!module) {
        return 0;
    }
    const auto text = win::ResourceModule::FromHandle(module)->FindString(id);
    if (!text) {
        return 0;
    }
    // Leaves one byte for the terminator: a 6-byte text in a buffer of 5 is cut to 4 bytes, and 4
    // is returned. With a size of 1 only the terminator fits and the result is 0, as for a missing
    // string.
    const int length = std::min(static_cast<int>(text->size()), size - 1);
    std::memcpy(buffer, text->data(), static_cast<std::size_t>(length));
    buffer[length] = '\0';
    return length;
}
