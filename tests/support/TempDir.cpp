/*
 * Gives a test its own directory and points the engine's file singletons at it.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"

namespace testing_support {

TempDir::TempDir(bool makeWritable) {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/pulo-test-XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated buffer.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        engine::log("cannot create a temporary directory from %s", tmpl.c_str());
        // _path stays empty, which tells the destructor to remove nothing.
        return;
    }
    _path = std::string(name.data()) + "/";
    if (makeWritable) resetEngineFiles(_path);
}

TempDir::~TempDir() {
    if (_path.empty()) return;
    std::error_code ec;
    // The error_code overload reports failures without throwing from the destructor.
    std::filesystem::remove_all(_path, ec);
}

void resetEngineFiles(const std::string& writablePath) {
    engine::UserDefault::destroyInstance();
    engine::FileUtils::destroyInstance();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setAssetRoot(PULO_ASSET_DIR);
    files->setWritablePath(writablePath);
    // Created last, once the writable path is set, so that it does not load from the previous
    // directory.
    engine::UserDefault::getInstance();
}

}  // namespace testing_support
