#include "vxpack/input_read.hpp"

#include <algorithm>

#include "vxpack/interrupt.hpp"
#include "vxpack/pack_streams.hpp"
#include "vxpack/tool_error.hpp"

namespace vx::tool {
namespace {

[[noreturn]] void RefuseChanged(const PackInput& input, const std::string& change) {
    throw InputError("'" + input.Shown + "' changed while it was packed (" + change +
                     "): nothing was written; pack it again once it is left alone",
                     "input_changed");
}

}  // namespace

std::string ChangeBetween(const FileIdentity& before, const FileIdentity& after, std::uint64_t bytesRead) {
    if (before.Volume != after.Volume || before.Number != after.Number) return "another file took its name";
    if (before.Size != after.Size)
        return "its size went from " + std::to_string(before.Size) + " to " + std::to_string(after.Size) + " bytes";
    if (bytesRead != after.Size)
        return std::to_string(bytesRead) + " bytes read of " + std::to_string(after.Size);
    return "it was written to";
}

void ReadInput(const PackInput& input, std::size_t pieceSize, const BetweenReads& between,
               const std::function<void(const std::uint8_t*, std::size_t)>& use) {
    File in = File::OpenForReading(input.Path);
    const FileIdentity before = in.Identity();
    if (before != input.Seen) RefuseChanged(input, ChangeBetween(input.Seen, before, before.Size));
    std::vector<std::uint8_t> buffer(pieceSize);
    std::uint64_t read = 0;
    for (;;) {
        ThrowIfInterrupted();
        const std::size_t n = in.ReadSome(buffer.data(), buffer.size());
        if (n == 0) break;
        read += n;
        // A file that grows is refused at once, before it fills the memory.
        if (read > before.Size) RefuseChanged(input, ChangeBetween(before, in.Identity(), read));
        use(buffer.data(), n);
        if (between) between(input);
    }
    const FileIdentity after = in.Identity();
    in.Close();
    // The handle reads the file it opened to its end even when another
    // took its name meanwhile: the name must still be that file. (Its
    // change time moved too, as it lost its name: said first.)
    File named = File::OpenForReading(input.Path);
    const FileIdentity now = named.Identity();
    named.Close();
    if (now.Volume != before.Volume || now.Number != before.Number)
        RefuseChanged(input, ChangeBetween(before, now, read));
    if (after != before || read != before.Size) RefuseChanged(input, ChangeBetween(before, after, read));
}

std::vector<std::uint8_t> ReadInputWhole(const PackInput& input, const BetweenReads& between) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(input.Size));
    ReadInput(input, std::size_t{1} << 20, between,
              [&](const std::uint8_t* piece, std::size_t n) { bytes.insert(bytes.end(), piece, piece + n); });
    return bytes;
}

}  // namespace vx::tool
