/*
 * Maps an exception raised anywhere in vxpack to an exit code and a console message. ExitCodeOf
 * and MessageOf each test error types by dynamic_cast in a fixed order, and the first match
 * decides. Warn prints a prefixed warning after passing the text through Printable.
 */
#include <cstdio>
#include <filesystem>
#include <new>

#include "file/os_error.hpp"
#include "package/package_error.hpp"
#include "vxpack/commands.hpp"
#include "vxpack/console_output.hpp"
#include "vxpack/error_reasons.hpp"
#include "vxpack/fault_words.hpp"
#include "vxpack/text_encoding.hpp"
#include "vxpack/tool_error.hpp"

namespace vx::tool {

void Warn(const std::string& message) { Printf(stderr, "vxpack: warning: %s\n", Printable(message).c_str()); }

// Any exception of a type not tested here ends with kIoError.
int ExitCodeOf(const std::exception& error) {
    if (dynamic_cast<const UsageError*>(&error) || dynamic_cast<const InputError*>(&error)) return kUsage;
    if (const auto* problems = dynamic_cast<const ProblemsFound*>(&error)) return problems->Code();
    if (dynamic_cast<const PackageError*>(&error)) return kDamaged;
    if (dynamic_cast<const Interrupted*>(&error)) return kInterrupted;
    return kIoError;  // the file layer, the file system, memory
}

std::string MessageOf(const std::exception& error) {
    if (const auto* problems = dynamic_cast<const ProblemsFound*>(&error)) {
        std::string text;
        for (const std::string& problem : problems->Problems()) text += (text.empty() ? "" : "\n") + problem;
        return text;
    }
    // Entry numbers are shown from 1, so EntryIndex 0 reads "entry 1". With index and name the
    // prefix is "entry 3 'a.txt': ". With neither, it is left out.
    if (const auto* damaged = dynamic_cast<const PackageError*>(&error)) {
        std::string where;
        if (damaged->EntryIndex() != PackageError::kNoEntry)
            where += "entry " + std::to_string(damaged->EntryIndex() + 1);
        if (!damaged->EntryName().empty())
            where += (where.empty() ? "'" : " '") + Displayable(damaged->EntryName()) + "'";
        return "damaged package: " + (where.empty() ? "" : where + ": ") + Describe(damaged->Fault()).Text;
    }
    if (const auto* system = dynamic_cast<const OsError*>(&error)) return Describe(*system);
    if (dynamic_cast<const ShortTransferError*>(&error)) return std::string("a file ended early: ") + error.what();
    // path1 goes in front and path2 at the end in parentheses; each is left out when empty.
    if (const auto* files = dynamic_cast<const std::filesystem::filesystem_error*>(&error)) {
        // The system's reason in UTF-8: libstdc++'s own text of a Windows
        // error is in the ANSI code page.
        const std::error_code& code = files->code();
        std::string text = code.category() == std::system_category()
                               ? SystemErrorText(static_cast<std::uint32_t>(code.value()))
                               : AsClause(code.message());
        if (!files->path1().empty()) text = "'" + Utf8Of(files->path1()) + "': " + text;
        if (!files->path2().empty()) text += " ('" + Utf8Of(files->path2()) + "')";
        return text;
    }
    if (dynamic_cast<const std::bad_alloc*>(&error)) return "out of memory";
    if (dynamic_cast<const Interrupted*>(&error)) return "interrupted; nothing half-written was left behind";
    // Any other exception falls back to its what() text unchanged.
    return error.what();
}

}  // namespace vx::tool
