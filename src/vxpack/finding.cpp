/*
 * Builds JSON text by hand for findings. JsonString escapes each quote, backslash and control
 * byte. JsonFinding writes one object with its members in a fixed order, and JsonFindings joins
 * those objects one per line.
 */
#include "vxpack/finding.hpp"

#include <cstdio>

namespace vx::tool {

std::string JsonString(const std::string& text) {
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

std::string JsonFinding(const Finding& finding) {
    std::string out = "{\"code\": " + JsonString(finding.Code);
    // The entry index counts from 0 in Finding but from 1 in the JSON, so index 0 is written as 1.
    if (finding.Entry) out += ", \"entry\": " + std::to_string(*finding.Entry + 1);
    for (const auto& [key, value] : finding.Data) out += ", " + JsonString(key) + ": " + value;
    return out + ", \"text\": " + JsonString(finding.Text) + "}";
}

std::string JsonFindings(const std::vector<Finding>& findings, const char* indent) {
    if (findings.empty()) return "[]";
    std::string out = "[";
    for (std::size_t i = 0; i < findings.size(); ++i)
        out += std::string(i ? "," : "") + "\n" + indent + JsonFinding(findings[i]);
    return out + "]";
}

}  // namespace vx::tool
