// A stand-in for the application and the check commands the keep-alive's
// tests watch:
//   cli_check_helper sleep          runs until killed (a process to look for)
//   cli_check_helper check FILE     exits with the number in FILE; with "hang"
//                                   in FILE it starts a sleeping child, adds
//                                   the child's process id to FILE.child, and
//                                   never ends
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

int Hang(const char *file) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    char commandLine[MAX_PATH + 16];
    snprintf(commandLine, sizeof commandLine, "\"%s\" sleep", self);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child = {};
    if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child))
        return 3;
    char childFile[MAX_PATH];
    snprintf(childFile, sizeof childFile, "%s.child", file);
    FILE *out = fopen(childFile, "a");
    if (out) {
        fprintf(out, "%lu\n", static_cast<unsigned long>(child.dwProcessId));
        fclose(out);
    }
    Sleep(INFINITE);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 2 && strcmp(argv[1], "sleep") == 0) {
        Sleep(INFINITE);
        return 0;
    }
    if (argc == 3 && strcmp(argv[1], "check") == 0) {
        char word[16] = "";
        FILE *in = fopen(argv[2], "r");
        if (!in) return 2;
        const int read = fscanf(in, "%15s", word);
        fclose(in);
        if (read != 1) return 2;
        if (strcmp(word, "hang") == 0) return Hang(argv[2]);
        return atoi(word);
    }
    fprintf(stderr, "usage: cli_check_helper sleep | check FILE\n");
    return 2;
}
