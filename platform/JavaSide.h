#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// The static methods of the app's Java classes `Utils` and `AppActivity`, each with its JNI
// signature. A method the Java side lacks is skipped and the default given here applies.
// Main thread only.
class JavaSide {
public:
    static std::string utilsClass();     // "<package path>/Utils"
    static std::string activityClass();  // "<package path>/AppActivity"

    static void vibrate(int64_t milliseconds);
    static std::string getManufacturer();  // "" when missing
    static std::string getModel();         // "" when missing
    static int getScreenRealWidth();       // 0 when missing; system bars included
    static int getScreenRealHeight();      // 0 when missing
    static void shareImg(const std::string& imagePath, const std::string& caption);
    static bool isAppInstalled(const std::string& packageId);  // false when missing
    static void installApp(const std::string& packageId);
    static bool openFacebookPage();     // false when missing
    static std::string getUrlScheme();  // "" when missing
    static void setUrlScheme(const std::string& url);
    // AppActivity.setRenderMode "(J)V" (1 pauses drawing, 0 resumes), bound for one call; empty
    // when the method is missing. The class reference goes with the returned function.
    static std::function<void(int64_t mode)> findSetRenderMode();
};

}  // namespace platform
