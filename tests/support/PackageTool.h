#pragma once

#include <string>

namespace testing_support {

// Seals the staged puzzles of a shipped package (build/packages/stage/<staged>) into a package
// archive at `out` under the name `id` (its password follows the name), with the project's
// pkgtool. False when the tool fails.
bool sealPackage(const std::string& staged, const std::string& out, const std::string& id);

}  // namespace testing_support
