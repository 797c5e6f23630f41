#include "tests/support/TempDir.h"

#include <stdlib.h>

#include <filesystem>

namespace testing_support {

TempDir::TempDir() {
    char tmpl[] = "/tmp/pulo-test-XXXXXX";
    const char* made = mkdtemp(tmpl);
    _path = made ? std::string(made) + "/" : "/tmp/";
}

TempDir::~TempDir() {
    if (_path == "/tmp/") return;
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
}

}  // namespace testing_support
