// The restart queue under the system's registry: our deletions are added
// to what other programs queued, which stays as it was, pair by pair.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "file/handle_owners_win32.hpp"
#include "setup/restart_queue.hpp"

namespace vx {
namespace {

constexpr wchar_t kSessionManager[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr wchar_t kValue[] = L"PendingFileRenameOperations";

// The value's raw contents, or nothing when there is none.
std::optional<std::wstring> ReadQueue(HKEY key) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, kValue, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
    std::wstring value(size / sizeof(wchar_t), L'\0');
    RegQueryValueExW(key, kValue, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size);
    value.resize(size / sizeof(wchar_t));
    return value;
}

void WriteQueue(HKEY key, const std::wstring& value) {
    RegSetValueExW(key, kValue, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(value.data()),
                   static_cast<DWORD>(value.size() * sizeof(wchar_t)));
}

// Puts the machine's queue back as it was when the case ends.
class RestartQueue : public ::testing::Test {
protected:
    void SetUp() override {
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, key.Receive()) !=
            ERROR_SUCCESS)
            GTEST_SKIP() << "only an elevated run may change the queue";
        saved = ReadQueue(key.get());
    }
    void TearDown() override {
        if (!key) return;
        if (saved) WriteQueue(key.get(), *saved);
        else RegDeleteValueW(key.get(), kValue);
    }

    OwnedKey key;
    std::optional<std::wstring> saved;
};

using namespace std::string_literals;

TEST_F(RestartQueue, KeepsWhatOtherProgramsQueuedAndAppendsOurDeletions) {
    // Another installer's rename, then its deletion; the list's closing
    // empty string.
    const std::wstring others = L"\\??\\C:\\other\\new.dll\0!\\??\\C:\\other\\old.dll\0\\??\\C:\\other\\gone.tmp\0\0\0"s;
    WriteQueue(key.get(), others);

    QueueDeletionsAtRestart({L"C:\\Windows\\Temp\\~vx3.dir\\held.dat", L"C:\\Windows\\Temp\\~vx3.dir"});

    const std::wstring expected =
        L"\\??\\C:\\other\\new.dll\0!\\??\\C:\\other\\old.dll\0\\??\\C:\\other\\gone.tmp\0\0"
        L"\\??\\C:\\Windows\\Temp\\~vx3.dir\\held.dat\0\0\\??\\C:\\Windows\\Temp\\~vx3.dir\0\0\0"s;
    EXPECT_EQ(ReadQueue(key.get()), expected);
}

TEST_F(RestartQueue, StartsTheListWhenNothingIsQueued) {
    RegDeleteValueW(key.get(), kValue);
    QueueDeletionsAtRestart({L"C:\\Windows\\Temp\\~vx4.dir"});
    EXPECT_EQ(ReadQueue(key.get()), L"\\??\\C:\\Windows\\Temp\\~vx4.dir\0\0\0"s);
}

}  // namespace
}  // namespace vx
