#pragma once

#include <ctime>
#include <string>

// Package archives for the package tool: building one from a source folder, listing and
// extracting one. Every entry is encrypted with the traditional zip encryption under the
// package password, so Info-ZIP, 7-Zip, Python's zipfile and the game all read them.
namespace pkgtool {

struct BuildOptions {
    std::string password;
    // Entry dates: the source files' modification times unless fixed here (local time, as zip
    // dates carry no zone).
    bool fixedDate = false;
    struct tm date {};
};

// Adds every regular file of srcDir (sorted by name) to outPath, which is replaced atomically.
// The same folder with the same dates gives the same bytes. False, with a message on stderr,
// on any failure; no partial archive is left.
bool buildPackage(const std::string& srcDir, const std::string& outPath, const BuildOptions& options);

// Prints name, size and date of every entry after reading it in full with the password.
bool listPackage(const std::string& pkgPath, const std::string& password);

// Writes every entry into outDir with its stored date; names that are not plain file names
// are refused.
bool extractPackage(const std::string& pkgPath, const std::string& password, const std::string& outDir);

// "YYYY-MM-DDTHH:MM:SS" or "YYYY-MM-DD HH:MM:SS".
bool parseDate(const std::string& text, struct tm& out);

}  // namespace pkgtool
