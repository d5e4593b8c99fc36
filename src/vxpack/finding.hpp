#pragma once
// One problem or warning a command reports: a stable code for scripts, the
// words for people and the data it concerns. The JSON of create, test and
// list carries them as they are.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vx::tool {

struct Finding {
    std::string Code;
    std::string Text;
    std::optional<std::size_t> Entry;  // 0 first, when it concerns one entry of the list
    std::vector<std::pair<std::string, std::string>> Data;  // further members, each value already JSON
};

// A JSON string of text (UTF-8 passes as it is).
std::string JsonString(const std::string& text);
// {"code": ..., "entry": ..., the data..., "text": ...}
std::string JsonFinding(const Finding& finding);
// A JSON array of findings, one a line, each line opened by indent.
std::string JsonFindings(const std::vector<Finding>& findings, const char* indent);

}  // namespace vx::tool
