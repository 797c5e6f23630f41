/*
 * Constructing an Application makes it the object that getInstance returns, destroying it sets
 * that back to null, and a language code set in between can be read back.
 */
#include <gtest/gtest.h>

#include "engine/Application.h"

using engine::Application;

namespace {
class App : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
};
}  // namespace

TEST(Application, ConstructorRegistersTheInstanceAndTheLanguageIsSettable) {
    EXPECT_EQ(Application::getInstance(), nullptr);
    {
        // The inner block ends app's life before the last check.
        App app;
        EXPECT_EQ(Application::getInstance(), &app);
        EXPECT_TRUE(Application::getInstance()->applicationDidFinishLaunching());
        EXPECT_EQ(app.getCurrentLanguageCode().size(), 2u);
        app.setCurrentLanguageCode("ko");
        EXPECT_EQ(Application::getInstance()->getCurrentLanguageCode(), "ko");
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
}
