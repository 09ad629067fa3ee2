// A program without administrator rights that makes the keep-alive's record
// folder first, as any user may in %ProgramData%:
//   record_folder_squatter FOLDER HISTORY
// makes FOLDER, lets everyone change it (as its owner may), and copies the
// file HISTORY into it as reset-history.txt: a forged reset history. Exits 0
// when all of that worked.
#include <windows.h>

#include <stdio.h>

#include <string>

#include "LetEveryoneChange.h"

int wmain(int argc, wchar_t **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: record_folder_squatter FOLDER HISTORY\n");
        return 2;
    }
    const std::wstring folder = argv[1];
    if (!CreateDirectoryW(folder.c_str(), nullptr)) return 3;
    if (!testsupport::LetEveryoneChange(folder)) return 5;
    return CopyFileW(argv[2], (folder + L"\\reset-history.txt").c_str(), FALSE) ? 0 : 6;
}
