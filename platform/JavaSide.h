#pragma once

#include <cstdint>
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
    static bool openFacebookPage();  // false when missing
    static std::string getUrlScheme();  // "" when missing
    static void setUrlScheme(const std::string& url);
    // The render-mode switch of the frame loop: looks the method up, logs
    // "set_render_mode: <previous> -> <mode>" and passes 1 (pause drawing) or 0 (resume).
    // False when the method is missing: nothing was logged or called, so the caller retries.
    static bool setRenderMode(bool previous, bool mode);
};

}  // namespace platform
