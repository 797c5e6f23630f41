// pkgtool: builds, lists and extracts puzzle package archives.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BuildSettings.h"
#include "Classes/logic/PackageName.h"
#include "Classes/logic/PackagePassword.h"
#include "tools/pkgtool/PackageArchive.h"

namespace {

// Exit code 2 stands for a bad command line or argument, 1 for an operation that failed.
int usage() {
    std::fprintf(stderr,
                 "usage: pkgtool build <srcdir> <out.pkg> <package-name> [options]\n"
                 "       pkgtool list <pkg> <package-name> [options]\n"
                 "       pkgtool extract <pkg> <package-name> <outdir> [options]\n"
                 "options: --salt <13 characters>  --app-id <id>  (default: the build's)\n"
                 "         --date <YYYY-MM-DDTHH:MM:SS>  fixed entry date, local time\n"
                 "                                       (build; default: the files' times)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    std::string salt = PULO_PKG_SALT, appId = PULO_APP_ID, date;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Options may stand anywhere among the arguments. One given last, without a value, fails
        // this test and reaches the "--" branch below, which prints the usage as for an unknown
        // option.
        if ((a == "--salt" || a == "--app-id" || a == "--date") && i + 1 < argc) {
            // The conditional selects the variable itself, so the value lands in salt, appId or
            // date; a repeated option overrides the earlier one.
            std::string v = argv[++i];
            (a == "--salt" ? salt : a == "--app-id" ? appId : date) = v;
        } else if (a.rfind("--", 0) == 0) {
            return usage();
        } else {
            args.push_back(a);
        }
    }
    if (args.empty()) return usage();
    const std::string& command = args[0];
    // The counts include the command word: "list a.pkg name" makes 3. An unknown command gives 0.
    size_t want = command == "build" || command == "extract" ? 4 : command == "list" ? 3 : 0;
    if (want == 0 || args.size() != want) return usage();
    if (salt.size() != 13) {
        std::fprintf(stderr, "pkgtool: the salt must be 13 characters\n");
        return 2;
    }
    // build has two paths before the package name, the other commands only one.
    const std::string& name = command == "build" ? args[3] : args[2];
    if (!PackageName::isValidPackageName(name)) {
        std::fprintf(stderr, "pkgtool: invalid package name: %s\n", name.c_str());
        return 2;
    }
    // The password depends on all three inputs, so list and extract need the same salt, app id and
    // name as the build.
    std::string password = PackagePassword::derive(salt, appId, name);

    bool ok = false;
    if (command == "build") {
        pkgtool::BuildOptions options;
        options.password = password;
        if (!date.empty()) {
            if (!pkgtool::parseDate(date, options.date)) {
                std::fprintf(stderr, "pkgtool: bad --date: %s\n", date.c_str());
                return 2;
            }
            // Set only after the date parsed; otherwise buildPackage takes each file's own time.
            options.fixedDate = true;
        }
        ok = pkgtool::buildPackage(args[1], args[2], options);
    } else if (command == "list") {
        ok = pkgtool::listPackage(args[1], password);
    } else {
        ok = pkgtool::extractPackage(args[1], password, args[3]);
    }
    return ok ? 0 : 1;
}
