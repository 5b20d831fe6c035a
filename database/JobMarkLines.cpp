#include "database/JobMarkLines.h"

#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace clyrdb {

bool IsDatabaseCompanion(const std::string& path, const std::string& database) {
    const std::size_t slash = database.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : database.substr(0, slash + 1);
    const std::string own = database.substr(folder.size());
    if (own.empty() || path.compare(0, folder.size(), folder) != 0)
        return false;
    const std::string name = path.substr(folder.size());
    const std::string prefix = fs::path(own).stem().native() + ".";
    return name.find_first_of(std::string("/\0", 2)) == std::string::npos && name != own && name != ".." &&
           name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0;
}

JobMarkLines ReadJobMarkLines(const std::string& text, const std::string& database) {
    JobMarkLines lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        const std::size_t space = line.find(' ');
        if (space == std::string::npos)
            continue;
        const std::string kind = line.substr(0, space);
        std::string path = line.substr(space + 1);
        if (!IsDatabaseCompanion(path, database))
            continue;
        if (kind == "work")
            lines.work.push_back(std::move(path));
        else if (kind == "aside")
            lines.asides.push_back(std::move(path));
    }
    return lines;
}

} // namespace clyrdb
