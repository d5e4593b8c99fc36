/*
 * Turns the list's records one by one into verdicts, checking each name and keeping a running
 * offset into the data file; the offset only advances while no earlier size has been negative.
 */
#include "package/entry_planner.hpp"

#include "package/facts.hpp"
#include "package/safe_name.hpp"

namespace vx {

PackageFault FaultOfName(std::string_view name, std::size_t nameLength, const EntryRules& rules) {
    // The length comes from the list's length byte and is checked before the bytes, so an
    // over-long name is reported as too long rather than as unsafe.
    if (nameLength > kMaxNameLength) return FaultOf(FaultKind::NameTooLong, nameLength);
    const NameFlaw flaw = rules.SystemCodePage ? FlawOfName(name, *rules.SystemCodePage) : FlawOfName(name);
    if (flaw != NameFlaw::None) return {FaultKind::UnsafeName, flaw, 0, 0, 0};
    if (rules.RefusePackageFileNames && IsPackageFileName(name)) return FaultOf(FaultKind::ReplacesPackageFile);
    return {};
}

std::optional<PlannedEntry> EntryPlanner::Next() {
    record_ = nullptr;
    if (ended_) return std::nullopt;
    PlannedEntry planned;
    planned.Index = list_.NextIndex();
    record_ = list_.NextRecord();
    if (!record_) {
        ended_ = true;
        // An index at or past Count means every declared entry was yielded; otherwise the list ran
        // out early, this single verdict reports it, and ended_ stops any later call.
        if (planned.Index >= list_.Count()) return std::nullopt;
        planned.Fault = FaultOf(FaultKind::ListEnds, list_.Count());
        return planned;
    }
    ListRecord fields = ReadListRecord(record_);
    planned.Entry = std::move(fields.Entry);
    planned.Offset = offset_;
    const std::int32_t size = planned.Entry.CompressedSize;
    const std::uint64_t end = offset_ + static_cast<std::uint64_t>(size);
    if (size < 0) placeKnown_ = false;

    if (PackageFault fault = FaultOfName(planned.Entry.Name, fields.NameLength, rules_))
        planned.Fault = fault;
    else if (size < 0)
        planned.Fault = FaultOf(FaultKind::NegativeSize, static_cast<std::uint32_t>(size));
    else if (!placeKnown_)
        planned.Fault = FaultOf(FaultKind::StreamPlaceUnknown);
    else if (end > dataSize_)
        planned.Fault = FaultOf(FaultKind::DataFileEnds, dataSize_);
    if (placeKnown_) offset_ = end;
    return planned;
}

}  // namespace vx
