/*
 * Builds a package by running pkgtool through the shell, waiting for it and turning its exit
 * status into a bool.
 */
#include "tests/support/PackageTool.h"

#include <cstdlib>

namespace testing_support {

namespace {

// Keeps the shell from splitting a path at spaces.
std::string quote(const std::string& s) {
    return "'" + s + "'";
}

}  // namespace

bool sealPackage(const std::string& staged, const std::string& out, const std::string& id) {
    const std::string command = std::string(PULO_BINARY_DIR) + "/pkgtool build " +
                                quote(std::string(PULO_BINARY_DIR) + "/packages/stage/" + staged) + " " +
                                quote(out) + " " + quote(id);
    return std::system(command.c_str()) == 0;
}

}  // namespace testing_support
