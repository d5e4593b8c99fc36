#pragma once
// A small option parser: positional arguments, options with a value
// ("--title TEXT" or "--title=TEXT") and plain switches.

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vx::tool {

struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;
    std::set<std::string> switches;

    bool has(const std::string& name) const { return switches.count(name) != 0; }
    const std::string* value(const std::string& name) const {
        const auto found = values.find(name);
        return found == values.end() ? nullptr : &found->second;
    }
};

// "-q" counts as "--quiet", "-v" as "--verbose" and "-h" as "--help"; a
// one-letter option takes its value joined too ("-j4"); "--" ends the
// options.
// Raises UsageError for an unknown option or a missing value.
Arguments ParseArguments(const std::vector<std::string>& args, const std::set<std::string>& valueOptions,
                         const std::set<std::string>& switchOptions);

}  // namespace vx::tool
