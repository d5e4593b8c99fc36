/*
 * Meets the bootstrap's window interface without drawing anything: each window call does nothing
 * and showSplash reports no splash, so only errorBox reaches the screen. The class is also its own
 * extraction host, with dispatch and progress callbacks that do nothing.
 */
#pragma once
// Until the progress window lands: the message box only. Replaced by the
// real windows; nothing else is drawn meanwhile.
#include <windows.h>

#include <string>

#include "bootstrap/seams.hpp"
#include "package/extraction.hpp"

namespace vx {

class InterimWindows : public BootstrapWindows, private ExtractionHost {
public:
    bool showSplash(const std::string&) override { return false; }
    void placeAndShowMain(bool) override {}
    void showMessage(const std::string&) override {}
    void destroyWindows() override {}
    void errorBox(const std::string& text) override {
        MessageBoxW(nullptr, Wide(text).c_str(), Wide("错误").c_str(), MB_ICONERROR);
    }
    ExtractionHost& extractionHost() override { return *this; }

private:
    void DispatchMessages() override {}
    void SetProgressMaximum(std::int32_t) override {}
    void ChunkRead(std::int32_t) override {}
    static std::wstring Wide(const std::string& text) {
        // Two calls: the first only counts the wide characters that code page 936 gives, and the
        // second writes them. Empty text gives an empty string.
        const int n = MultiByteToWideChar(936, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(n), L'\0');
        MultiByteToWideChar(936, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
        return wide;
    }
};

}  // namespace vx
