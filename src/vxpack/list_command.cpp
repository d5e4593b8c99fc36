// vxpack list PKG [--test] [--json]   and   vxpack test PKG [-q]

#include <cinttypes>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "package/package_files.hpp"
#include "vxpack/command_line.hpp"
#include "vxpack/commands.hpp"
#include "vxpack/package_check.hpp"
#include "vxpack/progress_bar.hpp"
#include "vxpack/text_encoding.hpp"
#include "vxpack/tool_error.hpp"

namespace vx::tool {
namespace {

constexpr const char* kListHelp =
    "usage: vxpack list PKG [--test] [--json]\n"
    "\n"
    "Shows the title of the package in the folder PKG, then each entry's\n"
    "name, compressed size and checksum.\n"
    "\n"
    "  --test   also inflate every stream, verify it and show its expanded size\n"
    "  --json   one JSON object on standard output, for scripts\n";

constexpr const char* kTestHelp =
    "usage: vxpack test PKG [-q]\n"
    "\n"
    "Inflates every stream of the package in the folder PKG and verifies it\n"
    "against its checksum; writes nothing.\n"
    "\n"
    "  -q, --quiet   no progress bar and no summary\n";

struct Row {
    ListEntry entry;
    std::optional<std::uint64_t> expanded;
};

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

void printText(const std::string& title, const std::vector<Row>& rows, bool tested) {
    std::printf("title: %s\n", Displayable(title).c_str());
    for (const Row& row : rows) {
        std::printf("%12" PRId32, row.entry.CompressedSize);
        if (tested) std::printf(" %12" PRIu64, *row.expanded);
        std::printf("  %08" PRIx32 "  %s\n", row.entry.Checksum, Displayable(row.entry.Name).c_str());
    }
}

void printJson(const std::string& title, const std::vector<Row>& rows) {
    std::printf("{\"title\": %s, \"entries\": [", jsonString(Displayable(title)).c_str());
    const char* separator = "";
    for (const Row& row : rows) {
        std::printf("%s\n  {\"name\": %s, \"compressed\": %" PRId32 ", \"expanded\": ", separator,
                    jsonString(Displayable(row.entry.Name)).c_str(), row.entry.CompressedSize);
        if (row.expanded) {
            std::printf("%" PRIu64, *row.expanded);
        } else {
            std::printf("null");
        }
        std::printf(", \"checksum\": %" PRIu32 "}", row.entry.Checksum);
        separator = ",";
    }
    std::printf("%s]}\n", rows.empty() ? "" : "\n");
}

PackagePaths packageIn(const Arguments& parsed) {
    if (parsed.positional.size() != 1) throw UsageError("expected one package folder PKG");
    return LocatePackage(AsSourceDir(parsed.positional[0]));
}

}  // namespace

int RunList(const std::vector<std::string>& args) {
    const Arguments parsed = ParseArguments(args, {}, {"--test", "--json", "--help"});
    if (parsed.has("--help")) {
        std::fputs(kListHelp, stdout);
        return kSuccess;
    }
    const PackagePaths paths = packageIn(parsed);
    const std::string title = ReadTitle(paths.library);
    const bool tested = parsed.has("--test");
    std::vector<Row> rows;
    if (tested) {
        ProgressBar silent(false, "");
        CheckPackage(paths, [&](const CheckedEntry& checked) { rows.push_back(Row{checked.entry, checked.expandedSize}); },
                     silent);
    } else {
        PackageList list(paths.list);
        for (std::uint32_t i = 0; i < list.count(); ++i) rows.push_back(Row{list.next(), std::nullopt});
    }
    if (parsed.has("--json")) {
        printJson(title, rows);
    } else {
        printText(title, rows, tested);
    }
    return kSuccess;
}

int RunTest(const std::vector<std::string>& args) {
    const Arguments parsed = ParseArguments(args, {}, {"--quiet", "--help"});
    if (parsed.has("--help")) {
        std::fputs(kTestHelp, stdout);
        return kSuccess;
    }
    const PackagePaths paths = packageIn(parsed);
    const bool quiet = parsed.has("--quiet");
    ProgressBar progress(!quiet && ErrorStreamIsTerminal(), "testing");
    std::uint32_t entries = 0;
    const CheckSummary summary = CheckPackage(paths, [&](const CheckedEntry&) { ++entries; }, progress);
    progress.finish();
    if (summary.dataSize > summary.streamBytes)
        Warn(std::to_string(summary.dataSize - summary.streamBytes) +
             " bytes follow the last stream in the data file; they are never read");
    if (!quiet)
        std::fprintf(stderr, "ok: %u entries, %" PRIu64 " bytes expanded from %" PRIu64 "\n", entries,
                     summary.expandedBytes, summary.streamBytes);
    return kSuccess;
}

}  // namespace vx::tool
