// The program's one application object: built before the program starts,
// it carries the application's name and runs the startup sequence (InitInstance).
#pragma once

#include <windows.h>

#include <string>

class CApplication {
public:
    CApplication();
    virtual ~CApplication();
    CApplication(const CApplication &) = delete;
    CApplication &operator=(const CApplication &) = delete;

    // Takes the name that message boxes carry, then starts the application.
    // When InitInstance returns false the program ends there, with no message loop.
    int Run(const std::wstring &appName);
    virtual BOOL InitInstance() { return TRUE; }

    const std::wstring &AppName() const { return m_appName; }
    const std::wstring &RegistryKey() const { return m_registryKey; }
    static CApplication *Current() { return s_current; }

protected:
    // Names the registry key under which settings would live; nothing is written.
    void SetRegistryKey(const wchar_t *key) { m_registryKey = key; }

private:
    static CApplication *s_current;
    std::wstring m_appName;
    std::wstring m_registryKey;
};
