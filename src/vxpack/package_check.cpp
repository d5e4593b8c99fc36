#include "vxpack/package_check.hpp"

#include <algorithm>
#include <limits>

#include "file/file.hpp"
#include "file/os_error.hpp"
#include "package/inflate_stream.hpp"
#include "package/package_error.hpp"
#include "package/safe_name.hpp"
#include "vxpack/progress_bar.hpp"

namespace vx::tool {

std::string AsSourceDir(std::string dir) {
#ifdef _WIN32
    return JoinPath(dir, "", '\\');
#else
    return JoinPath(dir, "", '/');
#endif
}

CheckSummary CheckPackage(const PackagePaths& paths, const std::function<void(const CheckedEntry&)>& visit,
                          ProgressBar& progress) {
    PackageList list(paths.list);
    File data = File::OpenForReading(paths.data);
    CheckSummary summary;
    summary.dataSize = data.size();
    if (summary.dataSize > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        throw PackageError("the data file is 2 GiB or larger");
    progress.setTotal(summary.dataSize);

    for (std::uint32_t done = 0; done < list.count(); ++done) {
        const std::size_t index = list.nextIndex();
        CheckedEntry checked{list.next(), 0};
        const ListEntry& entry = checked.entry;
        if (const std::string reason = UnsafeNameReason(entry.Name); !reason.empty())
            throw PackageError(reason, index, entry.Name);
        std::int32_t remaining = entry.CompressedSize;
        const auto read = [&](std::uint8_t* buffer, std::int32_t capacity) {
            const std::int32_t n = std::min(capacity, remaining);
            if (n != 0) {
                try {
                    data.readExact(buffer, static_cast<std::size_t>(n));
                } catch (const ShortTransferError&) {
                    throw PackageError("the data file ends inside this entry's stream", index, entry.Name);
                }
            }
            remaining -= n;
            progress.advance(static_cast<std::uint64_t>(n));
            return n;
        };
        const auto write = [&](const std::uint8_t*, std::int32_t count) {
            checked.expandedSize += static_cast<std::uint64_t>(count);
        };
        std::uint32_t checksum = 0;
        if (!InflateStream(read, write, checksum))
            throw PackageError("the compressed stream is damaged, or its listed size runs past its end", index, entry.Name);
        if (checksum != entry.Checksum) throw PackageError("the checksum does not match", index, entry.Name);
        summary.streamBytes += static_cast<std::uint64_t>(entry.CompressedSize);
        summary.expandedBytes += checked.expandedSize;
        visit(checked);
    }
    return summary;
}

}  // namespace vx::tool
