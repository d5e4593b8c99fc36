/*
 * Each system function is found through Function, which loads its library from System32 on first
 * need and keeps it in the member owner for later calls. ComReady joins the calling thread to a
 * single-threaded apartment once. ApartmentReady starts a thread in the multi-threaded apartment
 * that sleeps alertably. Requests reach it as queued APCs carrying an ApartmentRequest on the
 * caller's stack, and one auto-reset event reports the join and each answer. The destructor sends
 * a leave request and waits for the thread to end, then uninitialises COM. Only after that do the
 * members release the libraries.
 */
#include "window/system_libraries.hpp"

#include "base/callback_boundary.hpp"

namespace vx::window {
namespace {

// Converts through the generic function-pointer type void(*)(); a null FARPROC gives a null
// Target, which callers test before calling.
template <class Target>
Target As(FARPROC found) {
    return reinterpret_cast<Target>(reinterpret_cast<void (*)()>(found));
}

// What the window's thread asks of the apartment's: LresultFromObject, or,
// without an object, to leave.
struct ApartmentRequest {
    // Lets the static APC reach the owning object; a null Object is the leave request.
    SystemLibraries* Libraries;
    const IID* InterfaceId;
    WPARAM WParam;
    IUnknown* Object;
    LRESULT Result;
};

using LresultFromObjectFn = LRESULT(WINAPI*)(REFIID, WPARAM, IUnknown*);
using InitializeFn = HRESULT(WINAPI*)(void*, DWORD);
using UninitializeFn = void(WINAPI*)();

}  // namespace

SystemLibraries::~SystemLibraries() {
    if (apartment_) {
        // Leaving the apartment disconnects the objects readers still
        // hold; only then may the libraries go.
        ApartmentRequest leave{this, nullptr, 0, nullptr, 0};
        // leave lives on this stack frame, and waiting on the thread handle keeps it alive until
        // the thread has ended; if queuing fails there is no wait.
        if (QueueUserAPC(RunOnApartment, apartment_.get(), reinterpret_cast<ULONG_PTR>(&leave)))
            WaitForSingleObject(apartment_.get(), INFINITE);
    }
    if (comInitialised_) {
        using UninitializeFn = void(WINAPI*)();
        if (const auto uninitialize = As<UninitializeFn>(Function(ole32_, L"ole32.dll", "CoUninitialize")))
            uninitialize();
    }
}

// Loads the library only while its owner is empty; a failed load leaves it empty, so the next call
// tries again.
FARPROC SystemLibraries::Function(OwnedLibrary& library, const wchar_t* name, const char* function) {
    if (!library) {
        // By its full path in System32: a DLL of that name beside Setup.exe
        // is never taken, on every system (the search flags of
        // LoadLibraryEx are missing on Vista and 7 without their update).
        wchar_t path[MAX_PATH + 16] = {};
        // GetSystemDirectoryW returns 0 on failure, or the size it needs when the buffer is too
        // small, so a length of MAX_PATH or more means the path did not fit.
        const UINT length = GetSystemDirectoryW(path, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) return nullptr;
        path[length] = L'\\';
        // At most 14 name characters. The zero-filled buffer supplies the terminator: with
        // "C:\Windows\System32" (19 characters), the backslash goes at 19, "oleaut32.dll" at 20 to
        // 31, and 32 stays zero.
        for (UINT i = 0; name[i] != 0 && i < 14; ++i) path[length + 1 + i] = name[i];
        library.reset(LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
        if (!library) return nullptr;
    }
    return GetProcAddress(library.get(), function);
}

bool SystemLibraries::ComReady() {
    // Tried only once: a failed CoInitializeEx is remembered, and COM is never uninitialised for
    // it.
    if (!comTried_) {
        comTried_ = true;
        using InitializeFn = HRESULT(WINAPI*)(void*, DWORD);
        if (const auto initialize = As<InitializeFn>(Function(ole32_, L"ole32.dll", "CoInitializeEx")))
            comInitialised_ = SUCCEEDED(initialize(nullptr, COINIT_APARTMENTTHREADED));
    }
    return comInitialised_;
}

bool SystemLibraries::ApartmentReady() {
    if (!apartmentTried_) {
        apartmentTried_ = true;
        // Everything the apartment's threads call is loaded here, on the
        // window's thread, before an object is handed out.
        if (!Function(ole32_, L"ole32.dll", "CoInitializeEx") || !Function(ole32_, L"ole32.dll", "CoUninitialize") ||
            !Function(oleacc_, L"oleacc.dll", "LresultFromObject") ||
            !Function(oleaut32_, L"oleaut32.dll", "SysAllocString"))
            return false;
        apartmentAnswered_.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        if (!apartmentAnswered_) return false;
        apartment_.reset(CreateThread(nullptr, 0, ServeApartment, this, 0, nullptr));
        // Waits for the thread's join signal, which also consumes the auto-reset event before the
        // first request uses it.
        if (apartment_) WaitForSingleObject(apartmentAnswered_.get(), INFINITE);
    }
    return static_cast<bool>(apartment_);
}

DWORD WINAPI SystemLibraries::ServeApartment(void* libraries) noexcept {
    return CallbackBoundary(
        [&] {
            auto& self = *static_cast<SystemLibraries*>(libraries);
            // CoInitializeEx is already resolved by ApartmentReady before this thread starts, so
            // the lookup finds it in the loaded library.
            const bool joined = SUCCEEDED(As<InitializeFn>(self.Function(self.ole32_, L"ole32.dll", "CoInitializeEx"))(
                nullptr, COINIT_MULTITHREADED));
            // Signalled even when joining failed, so ApartmentReady never waits forever.
            SetEvent(self.apartmentAnswered_.get());
            // The requests run here, as calls queued to this thread.
            while (!self.leavingApartment_) SleepEx(INFINITE, TRUE);
            if (joined) As<UninitializeFn>(self.Function(self.ole32_, L"ole32.dll", "CoUninitialize"))();
            return DWORD{0};
        },
        [] { return DWORD{1}; });
}

void CALLBACK SystemLibraries::RunOnApartment(ULONG_PTR request) noexcept {
    CallbackBoundary(
        [&] {
            auto& asked = *reinterpret_cast<ApartmentRequest*>(request);
            SystemLibraries& self = *asked.Libraries;
            // The leave request signals no event; the destructor waits on the thread handle
            // instead.
            if (asked.Object == nullptr) {
                self.leavingApartment_ = true;
                return;
            }
            asked.Result = As<LresultFromObjectFn>(self.Function(self.oleacc_, L"oleacc.dll", "LresultFromObject"))(
                *asked.InterfaceId, asked.WParam, asked.Object);
            SetEvent(self.apartmentAnswered_.get());
        },
        [&] { SetEvent(reinterpret_cast<ApartmentRequest*>(request)->Libraries->apartmentAnswered_.get()); });
}

LRESULT SystemLibraries::LresultFromObject(REFIID interfaceId, WPARAM wParam, IUnknown* object) {
    if (!ApartmentReady()) return 0;
    ApartmentRequest request{this, &interfaceId, wParam, object, 0};
    if (!QueueUserAPC(RunOnApartment, apartment_.get(), reinterpret_cast<ULONG_PTR>(&request))) return 0;
    WaitForSingleObject(apartmentAnswered_.get(), INFINITE);
    // An LRESULT that is not positive, such as a failure code, becomes 0.
    return request.Result > 0 ? request.Result : 0;
}

HRESULT SystemLibraries::CreateStdAccessibleObject(HWND window, LONG objectId, REFIID interfaceId, void** object) {
    using Fn = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
    *object = nullptr;
    const auto function = As<Fn>(Function(oleacc_, L"oleacc.dll", "CreateStdAccessibleObject"));
    return function ? function(window, objectId, interfaceId, object) : E_FAIL;
}

HRESULT SystemLibraries::CoCreateInstance(REFCLSID classId, REFIID interfaceId, void** object) {
    using Fn = HRESULT(WINAPI*)(REFCLSID, IUnknown*, DWORD, REFIID, void**);
    *object = nullptr;
    // The object is created in the calling thread's single-threaded apartment, in process only.
    if (!ComReady()) return E_FAIL;
    const auto function = As<Fn>(Function(ole32_, L"ole32.dll", "CoCreateInstance"));
    return function ? function(classId, nullptr, CLSCTX_INPROC_SERVER, interfaceId, object) : E_FAIL;
}

BSTR SystemLibraries::SysAllocString(const wchar_t* text) {
    using Fn = BSTR(WINAPI*)(const wchar_t*);
    const auto function = As<Fn>(Function(oleaut32_, L"oleaut32.dll", "SysAllocString"));
    return function ? function(text) : nullptr;
}

}  // namespace vx::window
