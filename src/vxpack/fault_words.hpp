#pragma once
// The one place where vxpack words a fault of the package core: the words
// its messages show and the stable code its JSON carries.

#include <string>

#include "package/package_fault.hpp"

namespace vx::tool {

struct FaultWords {
    const char* Code;  // stable, for scripts: "checksum_mismatch"
    std::string Text;  // plain English: "the checksum does not match (...)"
};

FaultWords Describe(const PackageFault& fault);

// The code of a name's flaw ("path_separator"), the data of an unsafe_name.
const char* CodeOf(NameFlaw flaw);

}  // namespace vx::tool
