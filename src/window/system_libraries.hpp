#pragma once
// The system libraries only accessibility and the taskbar need (oleacc,
// ole32, oleaut32), loaded from System32 the first time they are asked
// for, so a run that no screen reader or taskbar talks to neither loads
// them nor spends its start-up on them. COM is initialised on the thread
// (single-threaded apartment) with the first use and uninitialised when
// the object goes, before the libraries are freed.

#include <windows.h>
#include <ole2.h>

#include "window/handles.hpp"

namespace vx::window {

class SystemLibraries {
public:
    SystemLibraries() noexcept = default;
    SystemLibraries(const SystemLibraries&) = delete;
    SystemLibraries& operator=(const SystemLibraries&) = delete;
    ~SystemLibraries();

    // Each answers as the system's function does; when a library or COM
    // cannot be had: 0 from LresultFromObject, E_FAIL or a null string
    // from the others.
    LRESULT LresultFromObject(REFIID interfaceId, WPARAM wParam, IUnknown* object);
    HRESULT CreateStdAccessibleObject(HWND window, LONG objectId, REFIID interfaceId, void** object);
    HRESULT CoCreateInstance(REFCLSID classId, REFIID interfaceId, void** object);
    BSTR SysAllocString(const wchar_t* text);

private:
    FARPROC Function(OwnedLibrary& library, const wchar_t* name, const char* function);
    bool ComReady();

    OwnedLibrary oleacc_;
    OwnedLibrary ole32_;
    OwnedLibrary oleaut32_;
    bool comTried_ = false;
    bool comInitialised_ = false;
};

}  // namespace vx::window
