/*
 * Judges a path by its first three characters alone, without asking the disk.
 */
#include "ToolBase/Texts/FullPath.h"

namespace cli {

bool IsFullPath(const std::string &path) {
    const auto isSlash = [](char c) { return c == '\\' || c == '/'; };
    // "C:file" fails here: it depends on the drive's current folder.
    if (path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
        path[1] == ':' && isSlash(path[2]))
        return true;
    return path.size() >= 3 && isSlash(path[0]) && isSlash(path[1]) && !isSlash(path[2]);
}

}  // namespace cli
