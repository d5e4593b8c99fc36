// Every `#include "..."` under src/, and every library a part's
// CMakeLists.txt links, against the dependency table that docs/design.md
// states: the note and the tree cannot drift apart. The table is read from
// the note itself (between the layering markers), so it has one source.
// The note's other claims that a reader would look up are held to the tree
// too: every file it names exists, every `Type::Member` is a member.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vx {
namespace {

namespace fs = std::filesystem;

constexpr char kBeginMarker[] = "<!-- layering:begin -->";
constexpr char kEndMarker[] = "<!-- layering:end -->";

struct Layering {
    std::map<std::string, std::set<std::string>> Allowed;  // part -> the parts it may include
};

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The table between the markers: "PART: PARTS..." lines ("-" for none);
// the code fence and blank lines around them are skipped. Throws on any
// other line and on a malformed table.
Layering ParseLayering(const std::string& note) {
    const auto begin = note.find(kBeginMarker);
    const auto end = note.find(kEndMarker);
    if (begin == std::string::npos || end == std::string::npos || end < begin)
        throw std::runtime_error("the layering markers are missing");
    std::istringstream in(note.substr(begin + sizeof kBeginMarker - 1, end - begin - (sizeof kBeginMarker - 1)));
    Layering layering;
    static const std::regex kRule(R"(^([a-z0-9_]+):(.*)$)");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, kRule)) {
            std::set<std::string>& parts = layering.Allowed[m[1]];
            for (const std::string& word : Words(m[2]))
                if (word != "-") parts.insert(word);
        } else if (!Words(line).empty() && line.rfind("```", 0) != 0) {
            throw std::runtime_error("not a rule of the layering table: " + line);
        }
    }
    if (layering.Allowed.empty()) throw std::runtime_error("the layering table has no rules");
    for (const auto& [part, parts] : layering.Allowed)
        for (const std::string& to : parts)
            if (!layering.Allowed.contains(to))
                throw std::runtime_error(part + " may include " + to + ", which has no rule of its own");
    return layering;
}

struct Include {
    std::string File;  // as under src/, e.g. "ui/splash.cpp"
    int Line;
    std::string Target;
};

// The quoted includes of one file's text (angle-bracket ones are system
// or third-party headers, outside the table).
std::vector<Include> QuotedIncludes(const std::string& file, const std::string& text) {
    static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<Include> includes;
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        std::smatch m;
        if (std::regex_search(line, m, kInclude)) includes.push_back({file, number, m[1]});
    }
    return includes;
}

std::string PartOf(const std::string& pathUnderSrc) {
    const auto slash = pathUnderSrc.find('/');
    return slash == std::string::npos ? std::string() : pathUnderSrc.substr(0, slash);
}

struct Verdict {
    std::vector<std::string> Offences;  // "file:line: rule" for each forbidden include
};

enum class Admission { Allowed, NoRule, Forbidden };

Admission Admit(const Layering& layering, const std::string& from, const std::string& to) {
    const auto rule = layering.Allowed.find(from);
    if (rule == layering.Allowed.end()) return Admission::NoRule;
    return to == from || rule->second.contains(to) ? Admission::Allowed : Admission::Forbidden;
}

// One edge from part `from` to part `to`, found at `where` ("src/FILE:LINE: ")
// as `what` ("includes \"x/y.hpp\"", "links vx_y"): an offence goes into
// the verdict.
void Judge(const Layering& layering, const std::string& from, const std::string& to, const std::string& where,
           const std::string& what, Verdict& verdict) {
    switch (Admit(layering, from, to)) {
    case Admission::Allowed: return;
    case Admission::NoRule: verdict.Offences.push_back(where + "src/" + from + " has no rule in the layering table"); return;
    case Admission::Forbidden: break;
    }
    std::string may;
    for (const std::string& part : layering.Allowed.at(from)) may += " " + part;
    verdict.Offences.push_back(where + from + " " + what + ", but " + from + " may include only" +
                               (may.empty() ? " itself" : may));
}

// Sources include by the path under src/ ("package/inflate.hpp"); a name
// without a folder is the including file's neighbour.
Verdict Check(const Layering& layering, const std::vector<Include>& includes) {
    Verdict verdict;
    for (const Include& include : includes) {
        const std::string from = PartOf(include.File);
        const std::string to = include.Target.find('/') == std::string::npos ? from : PartOf(include.Target);
        const std::string where = "src/" + include.File + ":" + std::to_string(include.Line) + ": ";
        Judge(layering, from, to, where, "includes \"" + include.Target + "\"", verdict);
    }
    return verdict;
}

// One CMake file's text without its comments (a '#' outside a quoted
// argument runs to the end of the line); the line breaks stay, so offsets
// still give line numbers.
std::string WithoutComments(const std::string& text) {
    std::string kept;
    bool quoted = false, comment = false;
    for (char c : text) {
        if (c == '\n') comment = false;
        else if (comment) continue;
        else if (c == '"') quoted = !quoted;
        else if (c == '#' && !quoted) {
            comment = true;
            continue;
        }
        kept += c;
    }
    return kept;
}

struct CMakeFile {
    std::string File;  // as under src/, e.g. "window/CMakeLists.txt"
    std::string Text;
};

// The part that defines each library and program (add_library,
// add_executable): linking one of them is a dependency on that part.
std::map<std::string, std::string> TargetParts(const std::vector<CMakeFile>& files) {
    static const std::regex kTarget(R"(\badd_(library|executable)\s*\(\s*([A-Za-z0-9_.+-]+))");
    std::map<std::string, std::string> parts;
    for (const CMakeFile& file : files) {
        const std::string text = WithoutComments(file.Text);
        for (std::sregex_iterator m(text.begin(), text.end(), kTarget), end; m != end; ++m)
            parts[(*m)[2]] = PartOf(file.File);
    }
    return parts;
}

// Every target_link_libraries of the files against the table; a library
// no part of src/ defines (the system's, zlib, vx_options) is outside it.
Verdict CheckLinks(const Layering& layering, const std::vector<CMakeFile>& files) {
    static const std::regex kLink(R"(\btarget_link_libraries\s*\(([^)]*)\))");
    static const std::set<std::string> kKeywords = {"PUBLIC", "PRIVATE", "INTERFACE"};
    const std::map<std::string, std::string> parts = TargetParts(files);
    Verdict verdict;
    for (const CMakeFile& file : files) {
        const std::string text = WithoutComments(file.Text);
        for (std::sregex_iterator m(text.begin(), text.end(), kLink), end; m != end; ++m) {
            const auto line = 1 + std::count(text.begin(), text.begin() + m->position(), '\n');
            const std::vector<std::string> words = Words((*m)[1]);
            if (words.empty()) continue;
            const std::string where = "src/" + file.File + ":" + std::to_string(line) + ": ";
            for (std::size_t i = 1; i < words.size(); ++i) {
                const auto library = parts.find(words[i]);
                if (kKeywords.contains(words[i]) || library == parts.end()) continue;
                Judge(layering, PartOf(file.File), library->second, where, "links " + words[i] + " (" +
                      library->second + ")", verdict);
            }
        }
    }
    return verdict;
}

std::string ReadWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<Include> IncludesUnder(const fs::path& src) {
    static const std::set<std::string> kSourceExtensions = {".c", ".cpp", ".h", ".hpp", ".inc", ".rc"};
    std::vector<Include> includes;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file() || !kSourceExtensions.contains(entry.path().extension().string())) continue;
        const std::string relative = entry.path().lexically_relative(src).generic_string();
        for (Include& include : QuotedIncludes(relative, ReadWhole(entry.path()))) includes.push_back(include);
    }
    return includes;
}

std::vector<CMakeFile> CMakeFilesUnder(const fs::path& src) {
    std::vector<CMakeFile> files;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file() || entry.path().filename() != "CMakeLists.txt") continue;
        files.push_back({entry.path().lexically_relative(src).generic_string(), ReadWhole(entry.path())});
    }
    return files;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

const fs::path kSourceDir = VX_SOURCE_DIR;

TEST(Layering, EveryIncludeUnderSrcIsOneTheTableAllows) {
    const Layering layering = ParseLayering(ReadWhole(kSourceDir / "docs/design.md"));
    const std::vector<Include> includes = IncludesUnder(kSourceDir / "src");
    ASSERT_FALSE(includes.empty());
    const Verdict verdict = Check(layering, includes);
    EXPECT_TRUE(verdict.Offences.empty()) << Lines(verdict.Offences);
}

TEST(Layering, EveryLinkUnderSrcIsOneTheTableAllows) {
    const Layering layering = ParseLayering(ReadWhole(kSourceDir / "docs/design.md"));
    const std::vector<CMakeFile> files = CMakeFilesUnder(kSourceDir / "src");
    ASSERT_FALSE(TargetParts(files).empty());
    const Verdict verdict = CheckLinks(layering, files);
    EXPECT_TRUE(verdict.Offences.empty()) << Lines(verdict.Offences);
}

// Every folder of src/ has a rule: a new part cannot slip in unchecked.
TEST(Layering, EveryPartOfSrcHasARule) {
    const Layering layering = ParseLayering(ReadWhole(kSourceDir / "docs/design.md"));
    for (const auto& entry : fs::directory_iterator(kSourceDir / "src")) {
        if (!entry.is_directory()) continue;
        EXPECT_TRUE(layering.Allowed.contains(entry.path().filename().string()))
            << "src/" << entry.path().filename().string() << " has no rule in the layering table";
    }
}

// The backticked spans of a text, in order.
std::vector<std::string> Backticked(const std::string& text) {
    std::vector<std::string> spans;
    for (std::size_t open = text.find('`'); open != std::string::npos;) {
        const std::size_t close = text.find('`', open + 1);
        if (close == std::string::npos) break;
        spans.push_back(text.substr(open + 1, close - open - 1));
        open = text.find('`', close + 1);
    }
    return spans;
}

// A span that names a file or folder of the tree: path characters only,
// with a folder in it ("package/facts.hpp", under src/, or
// "tests/pe/check-pe", under the root). What the build makes (build/...)
// is not in the tree.
bool IsTreePath(const std::string& span) {
    static const std::regex kPath(R"([A-Za-z0-9_][A-Za-z0-9_.\-]*/([A-Za-z0-9_.\-]+/?)*)");
    return std::regex_match(span, kPath) && span.rfind("build/", 0) != 0;
}

std::vector<std::string> MissingPaths(const fs::path& root, const std::string& note) {
    std::vector<std::string> missing;
    for (const std::string& span : Backticked(note)) {
        if (IsTreePath(span) && !fs::exists(root / span) && !fs::exists(root / "src" / span)) missing.push_back(span);
    }
    return missing;
}

// The text between the brace after at and the brace that closes it.
std::string BodyAfter(const std::string& text, std::size_t at) {
    const std::size_t open = text.find('{', at);
    if (open == std::string::npos) return {};
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        if (text[i] == '{') ++depth;
        if (text[i] == '}' && --depth == 0) return text.substr(open, i - open + 1);
    }
    return text.substr(open);
}

// The sources a type may be defined in: everything under src/ and tests/.
std::vector<std::string> SourceTexts(const fs::path& root) {
    static const std::set<std::string> kSourceExtensions = {".cpp", ".hpp", ".h"};
    std::vector<std::string> texts;
    for (const char* folder : {"src", "tests"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            if (entry.is_regular_file() && kSourceExtensions.contains(entry.path().extension().string()))
                texts.push_back(ReadWhole(entry.path()));
        }
    }
    return texts;
}

bool IsWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Whether word stands in text as a whole word.
bool ContainsWord(const std::string& text, const std::string& word) {
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        if ((at == 0 || !IsWordCharacter(text[at - 1])) && (end == text.size() || !IsWordCharacter(text[end])))
            return true;
    }
    return false;
}

// Whether some definition of type (a class, struct or enumeration) names
// member as a word of its body: a data member, a method, an enumerator.
// A declaration without a body ("class Held;") defines nothing.
bool HasMember(const std::vector<std::string>& sources, const std::string& type, const std::string& member) {
    for (const std::string& text : sources) {
        for (const std::string kind : {"class ", "struct ", "enum class ", "enum "}) {
            const std::string head = kind + type;
            for (std::size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
                const std::size_t after = at + head.size();
                if ((at != 0 && IsWordCharacter(text[at - 1])) || (after < text.size() && IsWordCharacter(text[after])))
                    continue;
                const std::size_t stop = text.find_first_of(";{()", after);
                if (stop == std::string::npos || text[stop] != '{') continue;
                if (ContainsWord(BodyAfter(text, after), member)) return true;
            }
        }
    }
    return false;
}

std::vector<std::string> MissingMembers(const std::vector<std::string>& sources, const std::string& note) {
    static const std::regex kMember(R"(([A-Z][A-Za-z0-9_]*)::([A-Za-z_][A-Za-z0-9_]*))");
    std::vector<std::string> missing;
    for (const std::string& span : Backticked(note)) {
        std::smatch m;
        if (std::regex_match(span, m, kMember) && !HasMember(sources, m[1], m[2])) missing.push_back(span);
    }
    return missing;
}

TEST(DesignNote, EveryFileItNamesExists) {
    const std::vector<std::string> missing = MissingPaths(kSourceDir, ReadWhole(kSourceDir / "docs/design.md"));
    EXPECT_TRUE(missing.empty()) << "docs/design.md names files the tree lacks:\n" << Lines(missing);
}

TEST(DesignNote, EveryTypeMemberItNamesIsAMember) {
    const std::vector<std::string> missing =
        MissingMembers(SourceTexts(kSourceDir), ReadWhole(kSourceDir / "docs/design.md"));
    EXPECT_TRUE(missing.empty()) << "docs/design.md names members their types lack:\n" << Lines(missing);
}

// The two checks on a small tree of sources.
TEST(DesignNoteCheck, FindsTheMembersTheTypesLackAndOnlyThose) {
    const std::vector<std::string> sources = {
        "struct Job {\n    std::string WorkDir;\n    bool SilentMode = false;\n};\n",
        "class Launcher final : public Base {\npublic:\n    void Start();\n};\nvoid Launcher::Start() {}\n",
        "enum class Outcome { Ended, NotStarted };\nclass Held;  // declared, not defined\n",
    };
    const std::string note =
        "`Job::WorkDir`, `Job::Held`, `Launcher::Start`, `Launcher::Wait`, `Outcome::NotStarted`, "
        "`Outcome::Refused`, `Held::Pin`, `vx::Failure`, `Job`";
    EXPECT_EQ(MissingMembers(sources, note),
              (std::vector<std::string>{"Job::Held", "Launcher::Wait", "Outcome::Refused", "Held::Pin"}));
}

TEST(DesignNoteCheck, TakesOnlyPathsOfTheTreeForFiles) {
    struct Case {
        const char* Span;
        bool IsPath;
    };
    for (const Case& c : {Case{"package/facts.hpp", true}, Case{"tests/pe/check-pe", true}, Case{"src/", true},
                          Case{"build/host", false}, Case{"/S", false}, Case{"./run bench", false},
                          Case{"~vx0.dir", false}, Case{"Type::Member", false}, Case{"..\\x", false}}) {
        EXPECT_EQ(IsTreePath(c.Span), c.IsPath) << c.Span;
    }
}

// The checker itself, on a small table.
const char kSmallTable[] =
    "<!-- layering:begin -->\n"
    "```\n"
    "low: -\n"
    "mid: low\n"
    "top: low mid\n"
    "```\n"
    "<!-- layering:end -->\n";

// A source or CMake file of one part and what the checker says of it.
struct CheckCase {
    const char* Name;
    const char* File;
    const char* Text;
    // The offence reported, or nullptr for none.
    const char* Offence;
};

void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.Name; }

void ExpectOffence(const Verdict& verdict, const char* offence) {
    if (offence == nullptr) {
        EXPECT_TRUE(verdict.Offences.empty()) << Lines(verdict.Offences);
    } else {
        EXPECT_EQ(verdict.Offences, std::vector<std::string>{offence});
    }
}

const CheckCase kIncludeCases[] = {
    {"DownwardsIsAllowed", "top/a.cpp", "#include \"mid/b.hpp\"\n#include \"low/c.hpp\"\n", nullptr},
    {"OwnPartIsAllowed", "mid/a.cpp", "#include \"mid/a.hpp\"\n", nullptr},
    {"NeighbourWithoutFolderIsOwnPart", "low/a.cpp", "#include \"a.hpp\"\n", nullptr},
    {"AngleBracketsAreOutsideTheTable", "low/a.cpp", "#include <top/a.hpp>\n", nullptr},
    {"UpwardsIsReportedWithFileLineAndRule", "mid/a.cpp", "// x\n\n#include \"top/t.hpp\"\n",
     "src/mid/a.cpp:3: mid includes \"top/t.hpp\", but mid may include only low"},
    {"SpacedDirectiveIsStillAnInclude", "mid/a.cpp", "  #  include \"top/t.hpp\"\n",
     "src/mid/a.cpp:1: mid includes \"top/t.hpp\", but mid may include only low"},
    {"BottomPartMayIncludeOnlyItself", "low/a.cpp", "#include \"top/t.hpp\"\n",
     "src/low/a.cpp:1: low includes \"top/t.hpp\", but low may include only itself"},
    {"PartWithoutRuleIsReported", "new/a.cpp", "#include \"low/c.hpp\"\n",
     "src/new/a.cpp:1: src/new has no rule in the layering table"},
};

class LayeringCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(LayeringCheck, ReportsExactlyTheForbiddenInclude) {
    const CheckCase& c = GetParam();
    ExpectOffence(Check(ParseLayering(kSmallTable), QuotedIncludes(c.File, c.Text)), c.Offence);
}

INSTANTIATE_TEST_SUITE_P(Cases, LayeringCheck, testing::ValuesIn(kIncludeCases),
                         [](const auto& param) { return std::string(param.param.Name); });

// The same table over the link lines of three parts' CMake files.
const CMakeFile kSmallParts[] = {
    {"low/CMakeLists.txt", "add_library(vx_low STATIC a.cpp)\n"},
    {"mid/CMakeLists.txt", "add_library(vx_mid STATIC b.cpp)\n"},
    {"top/CMakeLists.txt", "add_executable(Top WIN32 main.cpp)\nadd_library(vx_top STATIC c.cpp)\n"},
};

const CheckCase kLinkCases[] = {
    {"DownwardsIsAllowed", "top/CMakeLists.txt", "target_link_libraries(Top PRIVATE vx_mid vx_low vx_top)\n", nullptr},
    {"LibrariesOutsideSrcAreOutsideTheTable", "low/CMakeLists.txt",
     "target_link_libraries(vx_low PUBLIC ZLIB::ZLIB gdi32 \"${LIBRARY}\")\n", nullptr},
    {"CommentedOutIsNoLink", "mid/CMakeLists.txt", "# target_link_libraries(vx_mid vx_top)\n", nullptr},
    {"UpwardsIsReportedWithFileLineAndRule", "mid/CMakeLists.txt",
     "if(WIN32)\n  target_link_libraries(vx_mid\n    PUBLIC vx_low   # the base\n    vx_top)\nendif()\n",
     "src/mid/CMakeLists.txt:2: mid links vx_top (top), but mid may include only low"},
    {"BottomPartMayLinkOnlyItself", "low/CMakeLists.txt", "target_link_libraries(vx_low INTERFACE Top)\n",
     "src/low/CMakeLists.txt:1: low links Top (top), but low may include only itself"},
};

class LinkLayeringCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(LinkLayeringCheck, ReportsExactlyTheForbiddenLink) {
    const CheckCase& c = GetParam();
    std::vector<CMakeFile> files(std::begin(kSmallParts), std::end(kSmallParts));
    files.push_back({c.File, c.Text});
    ExpectOffence(CheckLinks(ParseLayering(kSmallTable), files), c.Offence);
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkLayeringCheck, testing::ValuesIn(kLinkCases),
                         [](const auto& param) { return std::string(param.param.Name); });

TEST(LayeringTable, RefusesARuleNamingAnUnknownPart) {
    EXPECT_THROW(ParseLayering("<!-- layering:begin -->\nlow: -\nmid: lwo\n<!-- layering:end -->\n"),
                 std::runtime_error);
}

// A line that is no rule (an exception to the table, a typo) would
// otherwise be passed over and the edge it means never checked.
TEST(LayeringTable, RefusesALineThatIsNoRule) {
    EXPECT_THROW(ParseLayering("<!-- layering:begin -->\nlow: -\nmid: low\nexcept low -> mid: soon\n<!-- layering:end -->\n"),
                 std::runtime_error);
}

TEST(LayeringTable, RefusesANoteWithoutTheMarkers) {
    EXPECT_THROW(ParseLayering("low: -\nmid: low\n"), std::runtime_error);
}

}  // namespace
}  // namespace vx
