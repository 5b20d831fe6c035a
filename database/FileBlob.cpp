/*
 * Moves bytes between a stdio file and a blob through one buffer of FileBlobPiece bytes, so memory
 * use doesn't grow with the file.
 */
#include "database/FileBlob.h"

#include "database/FileHandle.h"

#include <cstdio>
#include <vector>

namespace clyrdb {

bool CopyFileIntoBlob(const std::string& path, IBPP::Blob& blob) {
    FilePtr in(std::fopen(path.c_str(), "rb"));
    if (!in)
        return false;
    blob->Create();
    std::vector<char> buffer(FileBlobPiece);
    for (;;) {
        const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), in.get());
        // Tested before the zero count, since a failed read can also return 0 and would otherwise
        // pass for the end of the file.
        if (std::ferror(in.get())) {
            blob->Cancel();
            return false;
        }
        if (read == 0)
            break;
        blob->Write(buffer.data(), static_cast<int>(read));
    }
    blob->Close();
    return true;
}

bool CopyBlobIntoFile(IBPP::Blob& blob, const std::string& path) {
    FilePtr out(std::fopen(path.c_str(), "wb"));
    if (!out)
        return false;
    blob->Open();
    std::vector<char> buffer(FileBlobPiece);
    bool ok = true;
    for (;;) {
        const int read = blob->Read(buffer.data(), static_cast<int>(buffer.size()));
        if (read <= 0)
            break;
        if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(read), out.get()) !=
            static_cast<std::size_t>(read)) {
            ok = false;
            break;
        }
    }
    blob->Close();
    // Closing writes out what stdio still buffers, so it can fail too; it comes before `ok` so
    // that it runs after a failed write as well.
    return std::fclose(out.release()) == 0 && ok;
}

} // namespace clyrdb
