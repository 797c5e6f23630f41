#pragma once

#include <string>
#include <string_view>

#include "engine/base/Value.h"

namespace engine {

// XML property lists, version 1.0: dict, key, integer, real, true, false, string, array
// (date and data are read as strings). The root must be a dict.
class Plist {
public:
    // False, with out left empty, when the text is not a well-formed plist with a dict root.
    // An integer that does not fit an int is kept as a double.
    static bool parse(std::string_view xml, ValueMap& out);

    // The whole document. Floating values are written with enough digits to read back exactly;
    // NONE values are left out.
    static std::string write(const ValueMap& map);
};

}  // namespace engine
