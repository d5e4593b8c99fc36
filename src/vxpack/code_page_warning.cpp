/*
 * Builds the message that create and test show for a name that some code pages refuse.
 * RefusingCodePages gives each refusing page with its flaw, and Describe turns each flaw into a
 * reason's text. The pages are then grouped under the reason they give, and each group's numbers
 * are written with runs shortened.
 */
#include "vxpack/code_page_warning.hpp"

#include <vector>

#include "package/safe_name.hpp"
#include "vxpack/fault_words.hpp"

namespace vx::tool {
namespace {

// "874, 932, 1250-1258": a run of three or more numbers that follow each
// other is written as its ends.
std::string NumberList(const std::vector<unsigned>& numbers) {
    // Example: {874, 932, 1250, 1251, 1252} gives "874, 932, 1250-1252", while a run of two such
    // as 1250, 1251 stays "1250, 1251". The numbers are taken in the order given, not sorted.
    std::string text;
    for (std::size_t first = 0; first < numbers.size();) {
        std::size_t last = first;
        while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1) ++last;
        if (!text.empty()) text += ", ";
        text += std::to_string(numbers[first]);
        if (last >= first + 2)
            text += "-" + std::to_string(numbers[last]);
        else if (last == first + 1)
            text += ", " + std::to_string(numbers[last]);
        first = last + 1;
    }
    return text;
}

}  // namespace

std::string CodePageWarning(std::string_view packaged) {
    const std::vector<CodePageRefusal> refusals = RefusingCodePages(packaged);
    if (refusals.empty()) return {};
    // One clause per reason, in the order the pages first give it.
    std::vector<std::string> reasons;
    std::vector<std::vector<unsigned>> pages;
    for (const CodePageRefusal& refusal : refusals) {
        std::size_t at = 0;
        const std::string reason = Describe(PackageFault{FaultKind::UnsafeName, refusal.Flaw, 0, 0, 0}).Text;
        while (at < reasons.size() && reasons[at] != reason) ++at;
        if (at == reasons.size()) {
            reasons.push_back(reason);
            pages.emplace_back();
        }
        pages[at].push_back(refusal.CodePage);
    }
    std::string text = "Setup.exe refuses this name on Windows of ";
    for (std::size_t i = 0; i < reasons.size(); ++i) {
        if (i > 0) text += "; and of ";
        text += (pages[i].size() == 1 ? "code page " : "code pages ") + NumberList(pages[i]) + ": " + reasons[i];
    }
    return text;
}

}  // namespace vx::tool
