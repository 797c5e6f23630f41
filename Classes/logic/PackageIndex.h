#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The localized index "index.json" of a package archive: its one reader, for the game and the
// package tool. The root holds one object per locale code; in each, "__pkg_name__" is the
// package title and every other string member is a puzzle (key, title) in package order.
// Engine-free: the caller reads the entry and decides what a missing locale means.
struct PackageIndex {
    static constexpr const char* kFileName = "index.json";
    // The member of a locale that names the package rather than a puzzle.
    static constexpr const char* kTitleKey = "__pkg_name__";

    struct Puzzle {
        std::string key;  // the picture entry's base name and the progress key
        std::string title;
    };

    struct Locale {
        std::string code;
        // The last string "__pkg_name__"; none when the locale has no such member.
        std::optional<std::string> title;
        // Document order, repeats kept; members whose value is not a string are no puzzles.
        std::vector<Puzzle> puzzles;
    };

    // Every member of the root in document order, repeats kept; one that is not an object
    // holds no title and no puzzles.
    std::vector<Locale> locales;

    // The bytes of the entry. False when the root is not an object (a parse failure included);
    // `out` is left as it was then. Iterative: a downloaded index cannot exhaust the stack by its
    // nesting.
    static bool parse(const char* data, size_t size, PackageIndex& out);

    // The first locale of that code, as a JSON look-up by name finds it; null when there is none.
    const Locale* find(const std::string& code) const;
};
