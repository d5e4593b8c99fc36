#include "vxpack/command_line.hpp"

#include "vxpack/tool_error.hpp"

namespace vx::tool {

Arguments ParseArguments(const std::vector<std::string>& args, const std::set<std::string>& valueOptions,
                         const std::set<std::string>& switchOptions) {
    Arguments parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed.positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "-q") arg = "--quiet";
        if (arg == "-v") arg = "--verbose";
        if (arg == "-h") arg = "--help";
        std::string inlineValue;
        bool hasInlineValue = false;
        if (arg.size() > 2 && arg[0] == '-' && arg[1] != '-' && valueOptions.count(arg.substr(0, 2)) != 0) {
            inlineValue = arg.substr(2);  // -j4
            arg = arg.substr(0, 2);
            hasInlineValue = true;
        }
        if (const auto equals = arg.find('=');
            !hasInlineValue && arg.starts_with("--") && equals != std::string::npos) {
            inlineValue = arg.substr(equals + 1);
            arg = arg.substr(0, equals);
            hasInlineValue = true;
        }
        if (valueOptions.count(arg) != 0) {
            if (hasInlineValue) {
                parsed.values[arg] = inlineValue;
            } else if (i + 1 < args.size()) {
                parsed.values[arg] = args[++i];
            } else {
                throw UsageError("option " + arg + " needs a value");
            }
        } else if (switchOptions.count(arg) != 0 && !hasInlineValue) {
            parsed.switches.insert(arg);
        } else {
            throw UsageError("unknown option " + args[i]);
        }
    }
    return parsed;
}

}  // namespace vx::tool
