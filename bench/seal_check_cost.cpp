// What a sealed Setup.exe's check costs: the three package files opened as
// the check opens them and each read whole through SHA-256, the same code,
// timed. Usage: seal_check_cost LIST DATA LIBRARY
#include <cstdint>
#include <cstdio>
#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

#include "file/file.hpp"
#include "package/seal.hpp"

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
    const std::uint64_t start = NowMilliseconds();
    std::uint64_t bytes = 0;
    for (int i = 1; i < 4; ++i) {
        vx::File file = vx::File::OpenForReadingUnchanged(argv[i]);
        bytes += vx::DigestOfOpenFile(file).Size;
        file.Close();
    }
    const std::uint64_t ms = NowMilliseconds() - start;
    std::printf("seal_check_bytes %llu\nseal_check_ms %llu\n", static_cast<unsigned long long>(bytes),
                static_cast<unsigned long long>(ms));
    return 0;
}
