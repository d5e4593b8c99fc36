#include "window/system_libraries.hpp"

namespace vx::window {
namespace {

template <class Target>
Target As(FARPROC found) {
    return reinterpret_cast<Target>(reinterpret_cast<void (*)()>(found));
}

}  // namespace

SystemLibraries::~SystemLibraries() {
    if (comInitialised_) {
        using UninitializeFn = void(WINAPI*)();
        if (const auto uninitialize = As<UninitializeFn>(Function(ole32_, L"ole32.dll", "CoUninitialize")))
            uninitialize();
    }
}

FARPROC SystemLibraries::Function(OwnedLibrary& library, const wchar_t* name, const char* function) {
    if (!library) {
        // By its full path in System32: a DLL of that name beside Setup.exe
        // is never taken, on every system (the search flags of
        // LoadLibraryEx are missing on Vista and 7 without their update).
        wchar_t path[MAX_PATH + 16] = {};
        const UINT length = GetSystemDirectoryW(path, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) return nullptr;
        path[length] = L'\\';
        for (UINT i = 0; name[i] != 0 && i < 14; ++i) path[length + 1 + i] = name[i];
        library.reset(LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
        if (!library) return nullptr;
    }
    return GetProcAddress(library.get(), function);
}

bool SystemLibraries::ComReady() {
    if (!comTried_) {
        comTried_ = true;
        using InitializeFn = HRESULT(WINAPI*)(void*, DWORD);
        if (const auto initialize = As<InitializeFn>(Function(ole32_, L"ole32.dll", "CoInitializeEx")))
            comInitialised_ = SUCCEEDED(initialize(nullptr, COINIT_APARTMENTTHREADED));
    }
    return comInitialised_;
}

LRESULT SystemLibraries::LresultFromObject(REFIID interfaceId, WPARAM wParam, IUnknown* object) {
    using Fn = LRESULT(WINAPI*)(REFIID, WPARAM, IUnknown*);
    if (!ComReady()) return 0;
    const auto function = As<Fn>(Function(oleacc_, L"oleacc.dll", "LresultFromObject"));
    if (!function) return 0;
    const LRESULT result = function(interfaceId, wParam, object);
    return result > 0 ? result : 0;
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
