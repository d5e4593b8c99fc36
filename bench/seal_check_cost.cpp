// What a sealed Setup.exe's check costs: the three package files opened as
// the check opens them and each read whole through SHA-256, timed: on
// Windows with the system's provider, as Setup.exe does, and with our own
// (vxpack's) for comparison; elsewhere with our own.
// Usage: seal_check_cost LIST DATA LIBRARY
#include <cstdint>
#include <cstdio>
#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

#include "file/file.hpp"
#include "package/seal.hpp"
#ifdef _WIN32
#include "setup/system_digest.hpp"
#endif

namespace {

// Milliseconds of a steady clock (<chrono> is not taken: its texts do not
// compile to code page 936).
std::uint64_t NowMilliseconds() {
#ifdef _WIN32
    return GetTickCount64();
#else
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: seal_check_cost LIST DATA LIBRARY\n");
        return 1;
    }
    const auto timed = [&](const char* name, vx::SealedFile (*digest)(vx::File&)) {
        const std::uint64_t start = NowMilliseconds();
        std::uint64_t bytes = 0;
        for (int i = 1; i < 4; ++i) {
            vx::File file = vx::File::OpenForReadingUnchanged(argv[i]);
            bytes += digest(file).Size;
            file.Close();
        }
        std::printf("%s: %llu bytes in %llu ms\n", name, static_cast<unsigned long long>(bytes),
                    static_cast<unsigned long long>(NowMilliseconds() - start));
    };
#ifdef _WIN32
    timed("system provider (Setup.exe)", [](vx::File& file) { return vx::SystemDigestOfOpenFile(file); });
#endif
    timed("own SHA-256 (vxpack)", vx::DigestOfOpenFile);
    return 0;
}
