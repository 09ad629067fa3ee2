// The benchmark's own image name: a process check that always finds its process.
#pragma once

#include <windows.h>

#include <string.h>

#include <string>

inline std::string OwnImageName() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    const char *slash = strrchr(path, '\\');
    return slash ? slash + 1 : path;
}
