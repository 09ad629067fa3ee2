#include "KeepAlive/Checks/BoundedCall.h"

#include <windows.h>

#include <vector>

namespace cli {

struct BoundedCall::Shared {
    std::function<void()> call;
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~Shared() {
        if (done) CloseHandle(done);
    }
};

namespace {

// The thread holds its own reference: whoever gave up may be gone.
DWORD WINAPI RunCall(void *parameter) {
    std::shared_ptr<BoundedCall::Shared> *shared = static_cast<std::shared_ptr<BoundedCall::Shared> *>(parameter);
    (*shared)->call();
    (*shared)->call = nullptr;  // what it captured goes now
    SetEvent((*shared)->done);
    delete shared;
    return 0;
}

}  // namespace

bool BoundedCall::Start(std::function<void()> call) {
    auto shared = std::make_shared<Shared>();
    if (!shared->done) return false;
    shared->call = std::move(call);
    auto *reference = new std::shared_ptr<Shared>(shared);
    HANDLE thread = CreateThread(nullptr, 0, RunCall, reference, 0, nullptr);
    if (!thread) {
        delete reference;
        return false;
    }
    CloseHandle(thread);
    m_running = shared;
    return true;
}

CallEnd BoundedCall::Wait(unsigned long timeoutMs, const StopSignal &stop) {
    if (!m_running) return CallEnd::NotStarted;
    std::vector<HANDLE> waits(1, m_running->done);
    for (unsigned long i = 0; i < stop.count; ++i) waits.push_back(stop.events[i]);
    const DWORD wait = WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE, timeoutMs);
    if (wait == WAIT_OBJECT_0) {
        m_running.reset();
        return CallEnd::Answered;
    }
    if (wait == WAIT_FAILED) return CallEnd::WaitFailed;
    return wait == WAIT_TIMEOUT ? CallEnd::TimedOut : CallEnd::Stopped;
}

}  // namespace cli
