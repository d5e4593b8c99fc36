#include <cstdio>

#include "vxpack/commands.hpp"

namespace vx::tool {

void Warn(const std::string& message) { std::fprintf(stderr, "vxpack: warning: %s\n", message.c_str()); }

}  // namespace vx::tool
