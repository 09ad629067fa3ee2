// A look at a program's windows on this desktop: every visible top-level
// window without an owner, of every process with the image name in this
// session, asked whether it answers. A program named by its full path
// counts only the processes that run that very file. Processes without such a window are
// passed over; "no window" only when none has one. The console keep-alive
// looks itself; the service, whose desktop the user never sees, asks its
// agent in the user's session, which looks here.
//
// The desktop's windows are listed each time, and each window's process
// named by a handle kept to it: taking the system's process list costs
// several milliseconds under load, so it is taken only when a window's
// process cannot be opened, or no window is the program's (to tell "no
// window" from "not running").
#pragma once

#include <string>
#include <vector>

#include "KeepAlive/Checks/ProcessList.h"
#include "KeepAlive/Health/WindowFinding.h"

namespace cli {

class WindowSurvey {
public:
    WindowSurvey() = default;
    ~WindowSurvey();
    WindowSurvey(const WindowSurvey &) = delete;
    WindowSurvey &operator=(const WindowSurvey &) = delete;

    // Waits up to `timeoutMs` in all (at least 1 ms: a wait of 0 never
    // ends); the first window that is hung or does not answer in time is
    // the finding.
    // `program`: an image name or a full path (ProgramMatch).
    WindowFinding Look(const std::wstring &program, unsigned long timeoutMs);

    // A process met as a window's owner, held open so that its id is not
    // reused while its image is remembered.
    struct Known {
        unsigned long id;
        void *process;
        std::wstring imagePath;  // "C:\Program Files\HMI\hmi.exe"
    };

private:
    // Whether a window's process runs `program`; false when it cannot be opened.
    bool Meet(unsigned long processId, const ProgramMatch &program, bool &matches);
    void ForgetEnded();

    std::vector<Known> m_known;
};

// One look, with nothing remembered.
WindowFinding SurveyWindows(const std::wstring &program, unsigned long timeoutMs);

}  // namespace cli
