#pragma once
// The system libraries only accessibility and the taskbar need (oleacc,
// ole32, oleaut32), loaded from System32 the first time they are asked
// for, so a run that no screen reader or taskbar talks to neither loads
// them nor spends its start-up on them. COM is initialised on the thread
// (single-threaded apartment) with the first use and uninitialised when
// the object goes, before the libraries are freed.
//
// Screen readers' objects live in the multi-threaded apartment instead,
// kept by a thread of its own that the first WM_GETOBJECT starts: COM
// answers their calls on its own threads, whatever the window's thread
// is doing (it spends whole seconds in waits that handle no messages).
// That thread sleeps but for the few requests the window's thread hands
// it, and ends, leaving the apartment, when this object goes.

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
    // from the others. LresultFromObject hands object out from the
    // multi-threaded apartment: it runs on the apartment's thread while
    // the caller waits. Once it has, CreateStdAccessibleObject and
    // SysAllocString may be called on any thread: the libraries they need
    // are loaded by then and only read.
    LRESULT LresultFromObject(REFIID interfaceId, WPARAM wParam, IUnknown* object);
    HRESULT CreateStdAccessibleObject(HWND window, LONG objectId, REFIID interfaceId, void** object);
    HRESULT CoCreateInstance(REFCLSID classId, REFIID interfaceId, void** object);
    BSTR SysAllocString(const wchar_t* text);

private:
    FARPROC Function(OwnedLibrary& library, const wchar_t* name, const char* function);
    bool ComReady();
    // Starts the apartment's thread the first time; whether it runs.
    bool ApartmentReady();
    static DWORD WINAPI ServeApartment(void* libraries) noexcept;
    static void CALLBACK RunOnApartment(ULONG_PTR request) noexcept;

    OwnedLibrary oleacc_;
    OwnedLibrary ole32_;
    OwnedLibrary oleaut32_;
    bool comTried_ = false;
    bool comInitialised_ = false;
    bool apartmentTried_ = false;
    bool leavingApartment_ = false;  // only the apartment's thread reads and writes it
    OwnedHandle apartmentAnswered_;  // set when the thread has joined, and after each request
    OwnedHandle apartment_;          // the thread
};

}  // namespace vx::window
