#pragma once

// One reference-image library of the settings: its menu command number,
// title, the folder as stored (relative to the image folder) and the full
// folder.

#include <string>
#include <utility>

class TLibraryRecord {
public:
    TLibraryRecord(std::string title, std::string folder, std::string path, int id)
        : Id(id), Title(std::move(title)), Path(std::move(path)), Folder(std::move(folder)) {}

    int GetId() const { return Id; }
    const std::string& GetTitle() const { return Title; }
    const std::string& GetPath() const { return Path; }
    const std::string& GetFolder() const { return Folder; }

private:
    int Id;
    std::string Title;
    std::string Path;
    std::string Folder;
};
