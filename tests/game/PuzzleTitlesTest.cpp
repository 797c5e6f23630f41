/*
 * Measures how wide the puzzle titles of the shipped packages come out in English, Korean and
 * Japanese, and reports those that exceed the panel. The packages are found by listing the source
 * tree, so a new folder with an index.json is covered without touching the test. Each index is
 * parsed and its strings are laid out with the engine's own text layout. The asset root is set
 * before the first font is requested, because the font paths are relative.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Font.h"
#include "engine/TextLayout.h"
#include "engine/base/FileUtils.h"

namespace {

// The package browser writes a cleared puzzle's title at 20 points under a 140-wide panel, with no
// wrap box: a longer title runs over the neighbouring panels.
constexpr float kPanelWidth = 140.f;
constexpr float kTitleSize = 20.f;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> packageDirs() {
    std::vector<std::string> out;
    const std::string root = PULO_SOURCE_DIR "/puzzles/";
    if (DIR* d = opendir(root.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name[0] == '.') continue;
            // Opening the file is the existence test: the temporary stream is true only if the
            // open succeeded, and it closes again at once.
            if (std::ifstream(root + name + "/index.json")) out.push_back(root + name);
        }
        closedir(d);
    }
    return out;
}

TEST(ShippedPuzzleTitles, EveryTitleFitsUnderItsPanel) {
    engine::FileUtils::getInstance()->setAssetRoot(PULO_BINARY_DIR "/assets");
    const std::vector<std::string> dirs = packageDirs();
    // With an empty list the loops below would run zero times and the test would pass without
    // measuring anything.
    ASSERT_FALSE(dirs.empty());
    for (const std::string& dir : dirs) {
        rapidjson::Document doc;
        doc.Parse(readFile(dir + "/index.json").c_str());
        ASSERT_TRUE(doc.IsObject()) << dir;
        for (const char* locale : {"en", "ko", "ja"}) {
            const char* fontFile =
                std::string(locale) == "ja" ? "fonts/migu-1p-regular.ttf" : "fonts/GodoM.ttf";
            auto font = engine::Font::get(fontFile, kTitleSize);
            // A fallback font has other glyph widths, so its measurements would say nothing about
            // the named font.
            ASSERT_FALSE(font->isFallback()) << fontFile;
            ASSERT_TRUE(doc.HasMember(locale) && doc[locale].IsObject()) << dir << " " << locale;
            for (auto& m : doc[locale].GetObject()) {
                const std::string key = m.name.GetString();
                if (key == "__pkg_name__" || !m.value.IsString()) continue;
                std::string title = m.value.GetString();
                // Text from the first " @" on is not measured: "Cat @x" is measured as "Cat".
                const auto cut = title.find(" @");
                if (cut != std::string::npos) title.resize(cut);
                const float width = engine::TextLayout::layout(*font, title, {}).getContentSize().width;
                EXPECT_LE(width, kPanelWidth)
                    << dir << " " << locale << " " << key << ": \"" << title << "\"";
            }
        }
    }
}

}  // namespace
