#pragma once
// Package names that Windows takes for one file: equal once each
// character is upper-cased as Windows compares file names ("Ωmega.txt"
// and "ωmega.txt" as much as "A.txt" and "a.txt"). create refuses them,
// test reports them and extract on Windows lets the later replace the
// earlier, all by this one rule.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx::tool {

// What a package name (code page 936) is compared by: its UTF-8 text
// upper-cased as Windows upper-cases names; a name that is not code page
// 936 text keeps its bytes, only the ASCII letters upper-cased.
std::string CaseKeyOf(std::string_view packaged);

// The pairs of names that Windows takes for one file, as indexes into
// names (the earlier first), grouped by that common spelling, then in the
// order given.
std::vector<std::pair<std::size_t, std::size_t>> CaseClashes(const std::vector<std::string>& names);

}  // namespace vx::tool
