/*
 * Maps package faults and name flaws to the words used in reports. CodeOf and the first member of
 * Describe's result give fixed snake_case codes, while WordsOf and the second member give
 * sentences. Describe puts the fault's Size into the sentences of the kinds that carry a number,
 * and for a checksum mismatch it shows Listed and Found through ChecksumText. None, and any value
 * outside the listed cases, leaves each switch and reaches its neutral default.
 */
#include "vxpack/fault_words.hpp"

#include "package/facts.hpp"
#include "package/package_files.hpp"

namespace vx::tool {
namespace {

// Only UnsafeName faults reach this function; None, or a value outside the enum, falls through to
// "the name is sound".
const char* WordsOf(NameFlaw flaw) {
    switch (flaw) {
    case NameFlaw::None: break;
    case NameFlaw::Empty: return "the name is empty";
    case NameFlaw::Directory: return "the name refers to a directory";
    case NameFlaw::EndsInsideCharacter: return "the name ends inside a double-byte character";
    case NameFlaw::NotCodePage936: return "the name holds a byte that is not code page 936 text";
    case NameFlaw::PathSeparator: return "the name holds a path separator";
    case NameFlaw::Colon: return "the name holds a ':'";
    case NameFlaw::ControlCharacter: return "the name holds a control character";
    case NameFlaw::EndsWithDotOrBlank: return "the name ends with a dot or a blank";
    case NameFlaw::DeviceName: return "the name is a device name";
    case NameFlaw::SystemEndsInsideCharacter:
        return "as the system reads it, the name ends inside a double-byte character";
    case NameFlaw::SystemPathSeparator: return "as the system reads it, the name holds a path separator";
    }
    return "the name is sound";
}

}  // namespace

// The codes follow WordsOf case for case, so a code and its sentence always name the same flaw;
// None yields "none".
const char* CodeOf(NameFlaw flaw) {
    switch (flaw) {
    case NameFlaw::None: break;
    case NameFlaw::Empty: return "empty";
    case NameFlaw::Directory: return "directory";
    case NameFlaw::EndsInsideCharacter: return "ends_inside_character";
    case NameFlaw::NotCodePage936: return "not_code_page_936";
    case NameFlaw::PathSeparator: return "path_separator";
    case NameFlaw::Colon: return "colon";
    case NameFlaw::ControlCharacter: return "control_character";
    case NameFlaw::EndsWithDotOrBlank: return "ends_with_dot_or_blank";
    case NameFlaw::DeviceName: return "device_name";
    case NameFlaw::SystemEndsInsideCharacter: return "system_ends_inside_character";
    case NameFlaw::SystemPathSeparator: return "system_path_separator";
    }
    return "none";
}

FaultWords Describe(const PackageFault& fault) {
    // Size is turned into text once, and its meaning depends on the kind: bytes for ListTooShort
    // and DataFileEnds, a declared count of entries for ListEnds, a length for NameTooLong, and a
    // compressed size for NegativeSize.
    const std::string size = std::to_string(fault.Size);
    switch (fault.Kind) {
    case FaultKind::None: break;
    case FaultKind::ListTooShort:
        return {"list_too_short", "the list file is " + size + " bytes, too short to hold the count of entries"};
    case FaultKind::ListEnds:
        // The sentence has no subject because callers prefix the entry range: a list that declares
        // 10 entries and stops before the 8th reads "entries 8–10: missing from the list file,
        // which declares 10 entries".
        return {"list_ends", "missing from the list file, which declares " + size + " entries"};
    case FaultKind::NameTooLong:
        return {"name_too_long", "the name length " + size + " is above " + std::to_string(kMaxNameLength)};
    case FaultKind::UnsafeName:
        return {"unsafe_name", WordsOf(fault.Flaw)};
    case FaultKind::NegativeSize:
        return {"negative_size", "the compressed size " + size + " is negative as a signed 32-bit number"};
    case FaultKind::StreamPlaceUnknown:
        return {"stream_place_unknown",
                "cannot be found in the data file: an earlier negative compressed size hides where the streams start"};
    case FaultKind::ReplacesPackageFile:
        return {"replaces_package_file", "the entry would replace one of the package's own files"};
    case FaultKind::DataTooLarge:
        // The limit is written into the text, so it must stay in step with what DataSizeFits
        // accepts.
        return {"data_too_large", "the data file is 2 GiB or larger"};
    case FaultKind::DataFileEnds:
        return {"data_file_ends", "the data file ends at byte " + size + ", before this entry's stream does"};
    case FaultKind::DamagedStream:
        return {"damaged_stream", "the compressed stream is damaged"};
    case FaultKind::ChecksumMismatch:
        // Both checksums go through the same ChecksumText formatting after "0x", so the value from
        // the list and the one computed from the data can be compared directly.
        return {"checksum_mismatch", "the checksum does not match (list 0x" + ChecksumText(fault.Listed) +
                                         ", data 0x" + ChecksumText(fault.Found) + ")"};
    }
    return {"none", "no fault"};
}

}  // namespace vx::tool
