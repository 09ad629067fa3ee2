// The program's one application object: built before the program starts,
// it runs the startup sequence (InitInstance) and names the application.
#pragma once

#include <windows.h>

#include <string>

class CApplication {
public:
    CApplication();
    virtual ~CApplication();
    CApplication(const CApplication &) = delete;
    CApplication &operator=(const CApplication &) = delete;

    // Names the application after the program file, then starts it. When
    // InitInstance returns false the program ends there, with no message loop.
    int Run();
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
