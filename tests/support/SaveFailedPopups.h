#pragma once

#include <string>

#include "Classes/MyResources.h"
#include "Classes/Popup.h"
#include "engine/Label.h"
#include "tests/support/Harness.h"

namespace testing_support {

// How many popups say that progress could not be saved.
inline int saveFailedPopups(engine::test::Harness& harness) {
    const std::string text = MyResources::getInstance()->getString("save_failed");
    int count = 0;
    for (Popup* popup : harness.findAllByType<Popup>())
        for (engine::Label* label : harness.findAllByType<engine::Label>(popup))
            if (label->getString() == text) ++count;
    return count;
}

}  // namespace testing_support
