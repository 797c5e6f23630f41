// Checks the built asset root: every sprite frame the screens name is in its sheet (and in one sheet
// only), every nine-slice frame has sane cap insets, every string key has a text in every locale
// that its font can draw and that fits the space it is shown in, and the other files are there.
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H
#include <png.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Ends in a slash because file names are appended to it directly.
const std::string kRoot = PULO_BINARY_DIR "/assets/";

// A file that cannot be opened gives an empty string, the same as an empty file. Callers notice a
// missing file when its content fails to parse or match.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// ---- a minimal XML plist reader: dict, array, key, string, integer, real, true, false ----------

struct PlistValue {
    // Integers and reals both become INTEGER, and their digits stay in text unconverted. A BOOL
    // holds "true" or "false" in text; dict and array are filled just for their own types.
    enum class Type { STRING, INTEGER, BOOL, DICT, ARRAY } type = Type::STRING;
    std::string text;
    std::vector<std::pair<std::string, PlistValue>> dict;
    std::vector<PlistValue> array;

    // Entries keep their file order, and the first match wins if a key is repeated. On a value
    // that is not a dict the list is empty, so the result is null and callers need no separate
    // type check. The pointer is into this value and lasts as long as it does.
    const PlistValue* find(const std::string& key) const {
        for (const auto& kv : dict)
            if (kv.first == key) return &kv.second;
        return nullptr;
    }
};

// A recursive reader with one cursor, _pos, that moves forward through the text. tag() steps over
// the next tag, textUntil() takes the text up to a closing tag, and valueFromTag() combines them
// and calls itself for nested values. Whatever it does not know makes the whole parse fail.
class PlistReader {
public:
    explicit PlistReader(std::string xml) : _s(std::move(xml)) {}

    // Skips the XML header and document type by searching for the plist tag itself, then expects
    // exactly one value before the closing tag. A file cut short therefore fails here.
    bool parse(PlistValue& root) {
        size_t p = _s.find("<plist");
        if (p == std::string::npos) return false;
        _pos = _s.find('>', p);
        if (_pos == std::string::npos) return false;
        ++_pos;
        return value(root) && tag() == "/plist";
    }

private:
    std::string _s;
    size_t _pos = 0;

    // The next tag's name ("dict", "/dict", "true/"), skipping text between tags.
    std::string tag() {
        // The cursor moves past the tag only when both brackets are found. At the end of the text
        // the result is an empty name, which no caller accepts, and that is what ends the loops in
        // valueFromTag on a truncated file.
        size_t open = _s.find('<', _pos);
        if (open == std::string::npos) return "";
        size_t close = _s.find('>', open);
        if (close == std::string::npos) return "";
        _pos = close + 1;
        std::string t = _s.substr(open + 1, close - open - 1);
        // Blanks before the slash are dropped so that a self-closed tag has one spelling: "true /"
        // becomes "true/", the form valueFromTag compares with.
        if (!t.empty() && t.back() == '/') {
            t.pop_back();
            while (!t.empty() && t.back() == ' ') t.pop_back();
            t += "/";
        }
        return t;
    }

    bool textUntil(const std::string& closing, std::string& out) {
        size_t end = _s.find("</" + closing + ">", _pos);
        if (end == std::string::npos) return false;
        out = unescape(_s.substr(_pos, end - _pos));
        // The 3 stands for the two characters before the name and the one after it in a closing
        // tag: for "key" the cursor moves 3 + 3 = 6 characters past the end of the text.
        _pos = end + closing.size() + 3;
        return true;
    }

    // Replaces the five named XML entities in one pass, so text produced by a replacement is not
    // decoded again. An ampersand that starts none of them, as in a numeric reference, is kept as
    // it is.
    static std::string unescape(const std::string& s) {
        std::string out;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '&') {
                static const std::pair<const char*, char> kEntities[] = {
                    {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
                bool done = false;
                for (const auto& e : kEntities) {
                    size_t n = std::strlen(e.first);
                    if (s.compare(i, n, e.first) == 0) {
                        out += e.second;
                        // The loop's own increment adds the last step: for a four-character entity
                        // at index 1, i becomes 4 here and the next character read is at index 5.
                        i += n - 1;
                        done = true;
                        break;
                    }
                }
                if (!done) out += s[i];
            } else {
                out += s[i];
            }
        }
        return out;
    }

    bool value(PlistValue& v) { return valueFromTag(tag(), v); }

    // Takes a tag that has already been read, because the array loop must read one to see whether
    // the array has ended. A self-closed empty dict, array or string is not accepted.
    bool valueFromTag(const std::string& t, PlistValue& v) {
        if (t == "string" || t == "integer" || t == "real") {
            v.type = t == "string" ? PlistValue::Type::STRING : PlistValue::Type::INTEGER;
            return textUntil(t, v.text);
        }
        if (t == "true/" || t == "false/") {
            v.type = PlistValue::Type::BOOL;
            v.text = t == "true/" ? "true" : "false";
            return true;
        }
        if (t == "dict") {
            v.type = PlistValue::Type::DICT;
            for (;;) {
                // A dict must alternate strictly between a key and a value. Anything else,
                // including the empty name at the end of the text, fails the parse instead of
                // looping on.
                std::string k = tag();
                if (k == "/dict") return true;
                if (k != "key") return false;
                std::string key;
                if (!textUntil("key", key)) return false;
                PlistValue child;
                if (!value(child)) return false;
                v.dict.emplace_back(key, std::move(child));
            }
        }
        if (t == "array") {
            v.type = PlistValue::Type::ARRAY;
            for (;;) {
                // The tag is either the end of the array or the start of the next element, so it
                // is passed on to valueFromTag and not read a second time.
                std::string k = tag();
                if (k == "/array") return true;
                PlistValue child;
                if (!valueFromTag(k, child)) return false;
                v.array.push_back(std::move(child));
            }
        }
        return false;
    }
};

// What the tests need of one plist. A sheet may spread its frames over several textures: width,
// height and texture describe the first one, and a frame's rectangle counts within the texture
// that textureOfFrame gives for it.
struct Sheet {
    int width = 0;  // of the first texture
    int height = 0;
    std::string texture;                                // the first texture
    std::map<std::string, std::vector<int>> frames;     // name -> x, y, w, h
    std::map<std::string, std::string> textureOfFrame;  // name -> the texture it lies in
};

// Collects the runs of digits and treats everything else as a separator: "{{2,4},{182,70}}" gives
// 2, 4, 182, 70. A minus sign is lost and a decimal point splits a number in two, so it suits
// whole, non-negative values.
std::vector<int> numbersIn(const std::string& s) {
    std::vector<int> out;
    int cur = 0;
    bool in = false;
    for (char c : s) {
        if (c >= '0' && c <= '9') {
            cur = cur * 10 + (c - '0');
            in = true;
        } else if (in) {
            out.push_back(cur);
            cur = 0;
            in = false;
        }
    }
    // A number that runs up to the end of the text has no separator after it to store it.
    if (in) out.push_back(cur);
    return out;
}

// Accepts a single layout of plist: format 2, with frames neither rotated nor trimmed. A false
// return may leave the sheet partly filled, so its content counts only after success.
bool loadSheet(const std::string& plist, Sheet& sheet) {
    PlistValue root;
    if (!PlistReader(readFile(kRoot + plist)).parse(root)) return false;
    const PlistValue* frames = root.find("frames");
    const PlistValue* meta = root.find("metadata");
    if (!frames || !meta || frames->type != PlistValue::Type::DICT) return false;
    const PlistValue* size = meta->find("size");
    const PlistValue* tex = meta->find("textureFileName");
    const PlistValue* format = meta->find("format");
    if (!size || !tex || !format || format->text != "2") return false;
    std::vector<int> wh = numbersIn(size->text);
    if (wh.size() != 2) return false;
    sheet.width = wh[0];
    sheet.height = wh[1];
    sheet.texture = tex->text;
    for (const auto& kv : frames->dict) {
        const PlistValue* rect = kv.second.find("frame");
        const PlistValue* rotated = kv.second.find("rotated");
        const PlistValue* source = kv.second.find("sourceSize");
        const PlistValue* offset = kv.second.find("offset");
        if (!rect || !rotated || !source || !offset) return false;
        std::vector<int> r = numbersIn(rect->text);
        // The source size must equal the frame's own size and the offset must be zero, which means
        // that no transparent border was cut away. With that, the rectangle's width and height are
        // the picture's full size, as the size checks below assume. The offset is compared as
        // text, where a minus sign still counts.
        if (r.size() != 4 || rotated->text != "false" ||
            numbersIn(source->text) != std::vector<int>{r[2], r[3]} || offset->text != "{0,0}")
            return false;
        sheet.frames[kv.first] = r;
        const PlistValue* own = kv.second.find("textureFileName");
        // A frame without a texture name of its own lies in the sheet's first texture.
        sheet.textureOfFrame[kv.first] = own ? own->text : sheet.texture;
    }
    return true;
}

bool pngSize(const std::string& path, int& w, int& h) {
    png_image img;
    // libpng's simplified interface requires the structure to be zeroed and its version set before
    // the first call.
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    w = static_cast<int>(img.width);
    h = static_cast<int>(img.height);
    // Beginning a read parses the header and allocates state that finishing would release. The
    // pixels are not wanted here, so that state is freed by hand.
    png_image_free(&img);
    return true;
}

// The RGBA pixels of a PNG, row by row from the top.
bool pngPixels(const std::string& path, int& w, std::vector<unsigned char>& rgba) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    // The format has to be chosen between the two read calls and before the buffer is sized,
    // because PNG_IMAGE_SIZE depends on it. RGBA takes 4 bytes a pixel, so a picture of 10 by 5
    // needs 200 bytes.
    img.format = PNG_FORMAT_RGBA;
    w = static_cast<int>(img.width);
    rgba.resize(PNG_IMAGE_SIZE(img));
    // A row stride of 0 asks for rows packed without padding, from the top down, which is the
    // layout that mainPixel computes its index for. No background is given because the alpha
    // channel is kept.
    bool ok = png_image_finish_read(&img, nullptr, rgba.data(), 0, nullptr) != 0;
    png_image_free(&img);
    return ok;
}

// WCAG contrast ratio of two sRGB colours.
double contrast(const unsigned char* a, const unsigned char* b) {
    // Relative luminance: the three channels are first made linear, then weighted, green most.
    // Alpha is not read, so the result holds just for opaque pixels.
    auto lum = [](const unsigned char* c) {
        double l[3];
        for (int i = 0; i < 3; ++i) {
            double v = c[i] / 255.0;
            l[i] = v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        }
        return 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2];
    };
    double la = lum(a), lb = lum(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. White on
    // black gives 1.05 / 0.05 = 21, and two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// ---- the frames the screens name ---------------------------------------------------------------

const char* const kMainFrames[] = {
    "panel_title.png",
    "panel_content.png",
    "button_normal.png",
    "button_green.png",
    "button_orange.png",
    "check.png",
    "check_pressed.png",
    "x.png",
    "x_pressed.png",
    "ani_rabbit.png",
    "ani_shadow.png",
    "black_a80.png",
    "navi_bar.png",
    "button_back.png",
    "button_back_pressed.png",
    "button_setting.png",
    "button_setting_pressed.png",
    "text_back.png",
    "check_small.png",
    "badge_notice.png",
    "button_x.png",
    "button_x_pressed.png",
    "button_question.png",
    "button_question_pressed.png",
    "button_check.png",
    "button_check_pressed.png",
    "button_undo.png",
    "button_undo_pressed.png",
    "button_redo.png",
    "button_redo_pressed.png",
    "arrow.png",
    "arrow_up_pressed.png",
    "arrow_right_pressed.png",
    "arrow_down_pressed.png",
    "arrow_left_pressed.png",
    "triangle_pad_mode.png",
    "button_upload.png",
    "button_upload_pressed.png",
    "frame_orange.png",
    "effect_light_one.png",
    "big_star1.png",
    "big_star2.png",
    "share_a.png",
    "share_a_pressed.png",
    "button_help.png",
    "button_help_pressed.png",
    "gpg_medal.png",
    "gpg_medal_pressed.png",
    "gpg_pad.png",
    "gpg_pad_pressed.png",
    "button_savebtr_on.png",
    "button_savebtr_off.png",
    "button_thumb.png",
    "button_thumb_pressed.png",
    "logo_pulo.png",
    "button_play.png",
    "button_play_pressed.png",
    "button_play_game.png",
    "button_play_game_pressed.png",
    "button_green_pressed.png",
    "logo_tarvo.png",
    "banner_ribbon.png",
    "game_panel_cleared.png",
    "game_panel.png",
    "game_panel_selected.png",
    "star3.png",
    "play_circle.png",
    "img10.png",
    "img15.png",
    "img20.png",
    "img25.png",
    "img30.png",
    "tag_sample.png",
    "dot_black.png",
    "dot_white.png",
    "button_on.png",
    "button_off.png",
    "next.png",
    "next_pressed.png",
    "tag_new.png",
    "tag_sale.png",
    "shop_item_title_orange.png",
    "shop_item_title_blue.png",
    "shop_item_content.png",
    "box_bg_hard.png",
    "box_bg_easy.png",
};
// The order matters: the size test below pairs these five sides by index with its own arrays of
// cell, cursor and strip sizes.
const int kSides[] = {10, 15, 20, 25, 30};
// The empty suffix is the plain cell, so side 10 gives "rect10.png", "rect10_filled.png" and so
// on.
const char* const kCellSuffixes[] = {"",        "_filled",      "_marked",     "_x",
                                     "_cursor", "_number_h_bg", "_number_v_bg"};
const char* const kSecondFrames[] = {"step1.png", "step2.png",  "step3.png",   "step4.png",     "chick.png",
                                     "cat.png",   "rabbit.png", "gamepad.png", "quillfen_1.png"};

// The 86 names listed above plus 5 sides times 7 suffixes make the 121 that the first test
// expects. A frame added to the list or to the sheet needs that number changed as well.
std::vector<std::string> mainFrameNames() {
    std::vector<std::string> names(std::begin(kMainFrames), std::end(kMainFrames));
    for (int side : kSides)
        for (const char* suffix : kCellSuffixes)
            names.push_back("rect" + std::to_string(side) + suffix + ".png");
    return names;
}

// The 20 names here plus 5 sides times 3 stretched suffixes make 35, the number of entries that
// the inset test expects in 9patch.json.
std::vector<std::string> nineSliceNames() {
    std::vector<std::string> names = {"panel_title.png",
                                      "panel_content.png",
                                      "button_normal.png",
                                      "button_green.png",
                                      "button_orange.png",
                                      "button_green_pressed.png",
                                      "navi_bar.png",
                                      "text_back.png",
                                      "frame_orange.png",
                                      "button_play.png",
                                      "button_play_pressed.png",
                                      "banner_ribbon.png",
                                      "game_panel_cleared.png",
                                      "game_panel.png",
                                      "game_panel_selected.png",
                                      "button_on.png",
                                      "button_off.png",
                                      "shop_item_title_orange.png",
                                      "shop_item_title_blue.png",
                                      "shop_item_content.png"};
    for (int side : kSides)
        for (const char* suffix : {"_cursor", "_number_h_bg", "_number_v_bg"})
            names.push_back("rect" + std::to_string(side) + suffix + ".png");
    return names;
}

// Loads the three sheets anew before each test, keyed by plist name. A sheet that does not load is
// a fatal failure in SetUp, so the test body is then skipped and may rely on the data.
class AssetSheets : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"pulo.plist", "pulo2.plist", "fendal.plist"})
            ASSERT_TRUE(loadSheet(name, _sheets[name])) << name << " does not parse";
    }
    // A pixel of the main sheet's texture that holds `frame`, at texture coordinates, for tests
    // that look at the drawn pixels; null when the texture cannot be read.
    const unsigned char* mainPixel(const std::string& frame, int x, int y) {
        const std::string& file = _sheets["pulo.plist"].textureOfFrame[frame];
        auto it = _pixels.find(file);
        // A texture is decoded once per test and kept, since several frames share one. Map entries
        // do not move when others are added, so a returned pointer lasts as long as the fixture.
        if (it == _pixels.end()) {
            Pixels p;
            if (!pngPixels(kRoot + file, p.width, p.rgba)) return nullptr;
            it = _pixels.emplace(file, std::move(p)).first;
        }
        // Four bytes a pixel, row after row: at a width of 100, the pixel x 3, y 2 starts at (2 *
        // 100 + 3) * 4 = 812. The coordinates are those of the texture, so callers add the frame's
        // own corner first.
        const std::size_t at = (static_cast<size_t>(y) * it->second.width + x) * 4;
        return at + 4 <= it->second.rgba.size() ? &it->second.rgba[at] : nullptr;
    }
    struct Pixels {
        int width = 0;
        std::vector<unsigned char> rgba;
    };
    std::map<std::string, Sheet> _sheets;
    std::map<std::string, Pixels> _pixels;
};

TEST_F(AssetSheets, EveryNamedFrameIsInItsSheetAndNoNameIsInTwo) {
    std::vector<std::string> main = mainFrameNames();
    EXPECT_EQ(main.size(), 121u);
    for (const std::string& n : main) EXPECT_TRUE(_sheets["pulo.plist"].frames.count(n)) << n;
    for (const char* n : kSecondFrames) EXPECT_TRUE(_sheets["pulo2.plist"].frames.count(n)) << n;
    EXPECT_TRUE(_sheets["fendal.plist"].frames.count("fendal.jpg"));
    // The expected names were all found above, so an equal count also proves that the sheet holds
    // no frame beyond them.
    EXPECT_EQ(_sheets["pulo.plist"].frames.size(), 121u);
    EXPECT_EQ(_sheets["pulo2.plist"].frames.size(), 9u);
    EXPECT_EQ(_sheets["fendal.plist"].frames.size(), 1u);

    // Unloading a sheet drops its names from the frame cache, so a shared name would vanish.
    std::map<std::string, std::string> owner;
    for (const auto& sheet : _sheets)
        for (const auto& f : sheet.second.frames) {
            // emplace leaves an existing entry alone, so on a clash res.first still names the
            // sheet that had the frame first, and the message can give both.
            auto res = owner.emplace(f.first, sheet.first);
            EXPECT_TRUE(res.second) << f.first << " is in " << res.first->second << " and " << sheet.first;
        }
}

TEST_F(AssetSheets, TexturesMatchTheirPlistsAndHoldEveryFrame) {
    for (const auto& kv : _sheets) {
        const Sheet& s = kv.second;
        int w = 0, h = 0;
        // Opened from the asset root under the name the plist gives, so a texture that is missing
        // or not a PNG fails here, before its size is compared.
        ASSERT_TRUE(pngSize(kRoot + s.texture, w, h)) << s.texture;
        EXPECT_EQ(w, s.width) << s.texture;
        EXPECT_EQ(h, s.height) << s.texture;
        // Every frame inside its own texture, apart from the other frames of that texture.
        std::map<std::string, std::vector<std::vector<int>>> rects;
        for (const auto& f : s.frames) {
            // Frames are checked against their own texture, which need not have the size the plist
            // states for the first one.
            const std::string& file = s.textureOfFrame.at(f.first);
            int tw = 0, th = 0;
            ASSERT_TRUE(pngSize(kRoot + file, tw, th)) << file;
            const std::vector<int>& r = f.second;
            EXPECT_GT(r[2], 0) << f.first;
            EXPECT_GT(r[3], 0) << f.first;
            EXPECT_LE(r[0] + r[2], tw) << f.first;
            EXPECT_LE(r[1] + r[3], th) << f.first;
            for (const auto& o : rects[file]) {
                // Two rectangles are apart if one ends before the other begins, across or down.
                // Touching is allowed: a frame at x 0 with width 10 and another at x 10 pass,
                // because 10 <= 10.
                bool apart =
                    r[0] + r[2] <= o[0] || o[0] + o[2] <= r[0] || r[1] + r[3] <= o[1] || o[1] + o[3] <= r[1];
                EXPECT_TRUE(apart) << f.first << " overlaps another frame in " << file;
            }
            // Added after the comparison, so a frame is not tested against itself and a pair of
            // frames is compared once.
            rects[file].push_back(r);
        }
    }
}

// The title, the package browser and the board draw only frames of the main sheet's first
// texture, so the second one waits until a later screen draws from it.
TEST_F(AssetSheets, TheFirstScreensDrawFromTheFirstTextureOnly) {
    const Sheet& s = _sheets["pulo.plist"];
    std::vector<std::string> first = {
        "logo_pulo.png",    "button_play.png",        "button_play_pressed.png", "button_play_game.png",
        "button_green.png", "button_normal.png",      "panel_title.png",         "panel_content.png",
        "check.png",        "navi_bar.png",           "button_back.png",         "banner_ribbon.png",
        "game_panel.png",   "game_panel_cleared.png", "game_panel_selected.png", "star3.png",
        "img30.png",        "button_undo.png",        "button_question.png",     "button_x.png",
        "button_check.png", "black_a80.png"};
    for (int side : kSides)
        for (const char* suffix : kCellSuffixes)
            first.push_back("rect" + std::to_string(side) + suffix + ".png");
    // at() throws for a name the sheet lacks, which fails the test, whereas operator[] would
    // quietly add an empty entry.
    for (const std::string& f : first) EXPECT_EQ(s.textureOfFrame.at(f), s.texture) << f;
    // Fixes the other side of the split too: these two must lie in the second texture, which also
    // shows that texture names given per frame are read.
    EXPECT_EQ(s.textureOfFrame.at("arrow.png"), "pulo_extra.png");
    EXPECT_EQ(s.textureOfFrame.at("frame_orange.png"), "pulo_extra.png");
}

TEST_F(AssetSheets, FramesHaveTheSizesTheLayoutsUse) {
    struct Case {
        std::string frame;
        int w, h;
    };
    std::vector<Case> cases = {
        {"button_normal.png", 182, 70},
        {"button_green.png", 182, 70},
        {"button_orange.png", 182, 70},
        {"button_green_pressed.png", 182, 70},
        {"button_on.png", 180, 70},
        {"button_off.png", 180, 70},
        {"panel_title.png", 535, 105},
        {"panel_content.png", 535, 111},
        {"frame_orange.png", 186, 186},
        {"button_play.png", 260, 260},
        {"button_play_pressed.png", 260, 260},
        {"banner_ribbon.png", 335, 65},
        {"game_panel.png", 140, 203},
        {"game_panel_selected.png", 140, 203},
        {"game_panel_cleared.png", 140, 206},
        {"check_small.png", 30, 30},
        {"badge_notice.png", 30, 30},
        {"dot_black.png", 15, 15},
        {"dot_white.png", 15, 15},
        {"img10.png", 125, 125},
        {"img30.png", 125, 125},
        {"triangle_pad_mode.png", 226, 198},
    };
    // The three arrays run parallel to kSides: index 1 is side 15, with a cell of 38, a cursor of
    // 54 and a strip 33 thick.
    const int cells[] = {60, 38, 30, 23, 17};
    const int cursors[] = {78, 54, 43, 28, 22};
    const int strips[] = {35, 33, 23, 16, 16};
    for (int i = 0; i < 5; ++i) {
        std::string p = "rect" + std::to_string(kSides[i]);
        for (const char* suffix : {"", "_filled", "_marked", "_x"})
            cases.push_back({p + suffix + ".png", cells[i], cells[i]});
        cases.push_back({p + "_cursor.png", cursors[i], cursors[i]});
        // A strip is checked across its thickness: index 3 is the height of the horizontal one and
        // index 2 the width of the vertical one. The length of the strips is left open.
        EXPECT_EQ(_sheets["pulo.plist"].frames[p + "_number_h_bg.png"][3], strips[i]) << p;
        EXPECT_EQ(_sheets["pulo.plist"].frames[p + "_number_v_bg.png"][2], strips[i]) << p;
    }
    for (const Case& c : cases) {
        const std::vector<int>& r = _sheets["pulo.plist"].frames[c.frame];
        // A name the sheet lacks gives an empty vector here, so the size is asserted before the
        // elements are read.
        ASSERT_EQ(r.size(), 4u) << c.frame;
        EXPECT_EQ(r[2], c.w) << c.frame;
        EXPECT_EQ(r[3], c.h) << c.frame;
    }
    // The busy overlay scales this to the screen height; it must then cover the width too.
    const std::vector<int>& dim = _sheets["pulo.plist"].frames["black_a80.png"];
    // A frame of 100 by 100 scaled to a height of 1000 is also 1000 wide, which covers a screen no
    // wider than it is high. A frame narrower than its height could leave a strip at the side.
    EXPECT_GE(dim[2], dim[3]);
    // The pressed pad segments sit at fixed points inside the pad picture.
    const std::vector<int>& pad = _sheets["pulo.plist"].frames["arrow.png"];
    EXPECT_GE(pad[2], 320);
    EXPECT_LE(pad[2], 340);
    EXPECT_LE(pad[3], 340);
}

TEST_F(AssetSheets, EveryNineSliceFrameHasIntegerInsetsInsideTheFrame) {
    rapidjson::Document doc;
    std::string json = readFile(kRoot + "9patch.json");
    // A missing or broken file does not throw; it leaves a document that is not an object, which
    // the next line catches.
    doc.Parse(json.c_str());
    ASSERT_TRUE(doc.IsObject());
    std::vector<std::string> names = nineSliceNames();
    EXPECT_EQ(names.size(), 35u);
    // With 35 names looked up below and 35 members in the file, an entry for a frame that is not
    // on the list fails as well.
    EXPECT_EQ(doc.MemberCount(), 35u);
    for (const std::string& n : names) {
        ASSERT_TRUE(doc.HasMember(n.c_str())) << n;
        const rapidjson::Value& v = doc[n.c_str()];
        // Type and length are asserted before GetInt, because rapidjson asserts on a wrong type
        // and that would end the whole run and not just this test.
        ASSERT_TRUE(v.IsArray() && v.Size() == 4) << n;
        for (const auto& e : v.GetArray()) ASSERT_TRUE(e.IsInt()) << n;
        int x = v[0].GetInt(), y = v[1].GetInt(), w = v[2].GetInt(), h = v[3].GetInt();
        const std::vector<int>& f = _sheets["pulo.plist"].frames[n];
        ASSERT_EQ(f.size(), 4u) << n;
        EXPECT_GE(x, 0) << n;
        EXPECT_GE(y, 0) << n;
        EXPECT_GT(w, 0) << n;
        EXPECT_GT(h, 0) << n;
        // The rectangle is counted from the frame's own corner, not the texture's, so it is held
        // against the width and height. In a frame 182 wide, x 20 with w 142 ends at 162 and
        // leaves 20 on the right.
        EXPECT_LE(x + w, f[2]) << n;
        EXPECT_LE(y + h, f[3]) << n;
    }
}

// Rounded frames leave their corners clear, so nothing shows outside the rounding on screen.
TEST_F(AssetSheets, RoundedCornersAreTransparent) {
    struct Case {
        const char* frame;
        bool top;   // which corners are rounded
        int depth;  // rows in from the edge that are still outside the arc at the frame's side
    };
    const Case cases[] = {{"panel_title.png", true, 10},
                          {"panel_content.png", false, 10},
                          {"game_panel.png", true, 3},
                          {"game_panel_cleared.png", true, 3},
                          {"game_panel_selected.png", true, 3}};
    for (const Case& c : cases) {
        const std::vector<int>& r = _sheets["pulo.plist"].frames.at(c.frame);
        // Points at the frame's side, inside the corner's square but outside its arc.
        for (int dy : {1, c.depth}) {
            // Counts inwards from the rounded edge: in panel_content.png, 111 high and rounded
            // below, the rows are 111 - 1 - 1 = 109 and 111 - 1 - 10 = 100.
            int y = c.top ? r[1] + dy : r[1] + r[3] - 1 - dy;
            // One pixel in from the left and right sides: for a frame 535 wide these are columns 1
            // and 533.
            for (int x : {r[0] + 1, r[0] + r[2] - 2}) {
                const unsigned char* px = mainPixel(c.frame, x, y);
                ASSERT_NE(px, nullptr) << c.frame;
                // The fourth byte is alpha, which must be exactly 0; a faint edge pixel fails too.
                EXPECT_EQ(px[3], 0) << c.frame << " at " << x - r[0] << "," << y - r[1];
            }
        }
    }
}

// Labels drawn on a frame in a fixed colour must stay readable: the frame's pixel under the label's
// centre against the label colour.
TEST_F(AssetSheets, LabelsStandOutOnTheFramesTheySitOn) {
    struct Case {
        const char* frame;
        // Counted from the lower edge, so frames of different height can share a label position:
        // game_panel.png gives 203 - 19 and game_panel_cleared.png 206 - 22, both row 184 from the
        // top.
        int x, yFromBottom;
        unsigned char text[3];
    };
    const Case cases[] = {
        // browser panel titles, default (white) label colour
        {"game_panel.png", 70, 19, {255, 255, 255}},
        {"game_panel_cleared.png", 70, 22, {255, 255, 255}},
        {"game_panel_selected.png", 70, 19, {255, 255, 255}},
        // the cleared count on the browser's ribbon
        {"banner_ribbon.png", 167, 40, {68, 93, 115}},
    };
    for (const Case& c : cases) {
        const std::vector<int>& r = _sheets["pulo.plist"].frames.at(c.frame);
        const unsigned char* bg = mainPixel(c.frame, r[0] + c.x, r[1] + r[3] - c.yFromBottom);
        ASSERT_NE(bg, nullptr) << c.frame;
        // contrast() ignores alpha, so the pixel must be fully opaque for its stored colour to be
        // the one seen behind the label.
        EXPECT_EQ(bg[3], 255) << c.frame;
        // 4.5 is the WCAG AA minimum for text of normal size.
        EXPECT_GE(contrast(bg, c.text), 4.5) << c.frame;
    }
}

// ---- strings and fonts -------------------------------------------------------------------------

const char* const kKeys[] = {
    "error",
    "error_desc",
    "success",
    "success_desc",
    "hint",
    "hint_msg_no",
    "hint_nothing",
    "clear_msg1",
    "clear_msg2",
    "clear_msg3",
    "clear_msg4",
    "clear_msg5",
    "clear_time",
    "hr",
    "min",
    "sec",
    "app_name",
    "make_puzzle_title",
    "hint_exceeded",
    "solve_error",
    "solve_error_desc",
    "start",
    "continue",
    "start_desc",
    "continue_desc",
    "gpg",
    "gpg_signout",
    "battery_saving_title",
    "battery_saving_desc",
    "exit",
    "exit_msg",
    "cannot_show_puzzle",
    "cannot_open_pkg",
    "quillfen_title",
    "quillfen_desc",
    "rules1",
    "rules2",
    "rules3",
    "rules4",
    "rules5",
    "rules6",
    "rules1_2",
    "rules2_2",
    "rules3_2",
    "rules5_2",
    "rules5_3",
    "on",
    "off",
    "reset",
    "do",
    "reset_msg",
    "pad_desc",
    "pad_mode",
    "settings",
    "detailed_settings",
    "bgm",
    "sfx",
    "vibration",
    "pad_delay",
    "vibration_in_touch",
    "vibration_intensity",
    "overwrite_without_toggle",
    "ends_with_x",
    "small_keypad",
    "battery_saving",
    "normal",
    "slow",
    "fast",
    "medium",
    "strong",
    "loading",
    "shop",
    "device_not_compatible",
    "free",
    "downloaded",
    "downloaded_desc",
    "save_failed",
    "shared_to",
    "house_ad_banner",
    "house_ad_reward",
    "house_ad_shop",
    "house_ad_new_pkg",
    "house_ad_thanks",
    "house_ad_ends_in",
    "gpg_signin_ask",
    "gpg_achievements",
    "gpg_no_achievements",
    "gpg_steps",
};
// These are the top-level names in strings.json; the tests below go through them one by one.
const char* const kLocales[] = {"en", "ko", "ja"};

// ok turns false at a byte that cannot start a sequence, or when the text ends inside one; what
// was decoded before that point is still returned. An empty text gives an empty result with ok
// true.
std::vector<char32_t> decodeUtf8(const std::string& s, bool& ok) {
    std::vector<char32_t> out;
    ok = true;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The leading bits of the first byte give the length of the sequence: 0xEA is 1110 1010 in
        // binary, so 0xEA >> 4 is 14 and the length is 3. A continuation byte matches none of the
        // cases and gives 0.
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) {
            ok = false;
            return out;
        }
        // The mask drops the length bits: for n = 3 it is 0x7F >> 3 = 0x0F. The bytes EA B0 80
        // then give 0x0A, 0x2B0 and finally U+AC00, as each further byte adds six bits.
        char32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

// Holds the parsed strings and one FreeType library, with the fonts opened on first use. It is
// built anew for each test, and the faces belong to it, so tests must not free them.
class AssetStrings : public ::testing::Test {
protected:
    void SetUp() override {
        _json = readFile(kRoot + "strings.json");
        _doc.Parse(_json.c_str());
        ASSERT_TRUE(_doc.IsObject());
        ASSERT_EQ(FT_Init_FreeType(&_ft), 0);
    }
    void TearDown() override {
        // The faces go first, because closing the library also destroys the faces it still holds.
        // Google Test runs TearDown even after a failed SetUp, hence the check on the library
        // handle.
        for (auto& kv : _faces) FT_Done_Face(kv.second);
        if (_ft) FT_Done_FreeType(_ft);
    }
    FT_Face face(const std::string& file) {
        auto it = _faces.find(file);
        if (it != _faces.end()) return it->second;
        FT_Face f = nullptr;
        // A font that does not open gives null and is not remembered. The cached face is shared,
        // including its pixel size, so a caller that measures must set the size itself.
        if (FT_New_Face(_ft, (kRoot + file).c_str(), 0, &f) != 0) return nullptr;
        _faces[file] = f;
        return f;
    }
    // Japanese has a font of its own; the other locales share one.
    static std::string fontOf(const std::string& locale) {
        return locale == "ja" ? "fonts/migu-1p-regular.ttf" : "fonts/GodoM.ttf";
    }
    // The locale and the key must exist and hold a string, since rapidjson asserts otherwise.
    std::string text(const char* locale, const char* key) { return _doc[locale][key].GetString(); }
    // Widest line of a text at a pixel size, from the font's advances.
    double widestLine(const std::string& file, const std::string& s, int px) {
        FT_Face f = face(file);
        // A font that cannot be used gives a width beyond any limit in the tests, so the
        // comparison fails instead of passing on a width of 0.
        if (!f || FT_Set_Pixel_Sizes(f, 0, px) != 0) return 1e9;
        bool ok = false;
        double widest = 0, line = 0;
        for (char32_t cp : decodeUtf8(s, ok)) {
            if (cp == '\n') {
                line = 0;
                continue;
            }
            // FreeType gives advances in 1/64 of a pixel: 1280 is 20 pixels. Kerning is not added,
            // and a character that fails to load adds no width; the glyph test covers missing
            // characters.
            if (FT_Load_Char(f, cp, FT_LOAD_DEFAULT) == 0) line += f->glyph->advance.x / 64.0;
            // Updated after each character, so the last line counts without a newline behind it.
            widest = std::max(widest, line);
        }
        return widest;
    }

    std::string _json;
    rapidjson::Document _doc;
    FT_Library _ft = nullptr;
    std::map<std::string, FT_Face> _faces;
};

TEST_F(AssetStrings, EveryKeyHasATextInEveryLocale) {
    // Pins the length of the list, so adding or removing a key means changing this number too.
    EXPECT_EQ(std::size(kKeys), 88u);
    for (const char* locale : kLocales) {
        ASSERT_TRUE(_doc.HasMember(locale) && _doc[locale].IsObject()) << locale;
        const rapidjson::Value& table = _doc[locale];
        // Together with the lookups below, equal counts mean that a locale has no keys beyond the
        // list.
        EXPECT_EQ(table.MemberCount(), std::size(kKeys)) << locale;
        for (const char* key : kKeys) {
            ASSERT_TRUE(table.HasMember(key) && table[key].IsString()) << locale << "/" << key;
            std::string s = table[key].GetString();
            EXPECT_FALSE(s.empty()) << locale << "/" << key;
            // No text is ever used as a printf format.
            EXPECT_EQ(s.find('%'), std::string::npos) << locale << "/" << key;
        }
    }
}

TEST_F(AssetStrings, FontsHaveAGlyphForEveryCharacter) {
    for (const char* locale : kLocales) {
        FT_Face f = face(fontOf(locale));
        ASSERT_NE(f, nullptr) << fontOf(locale);
        for (const char* key : kKeys) {
            bool ok = false;
            std::string s = text(locale, key);
            for (char32_t cp : decodeUtf8(s, ok)) {
                // These characters draw nothing: a space, a line break and U+3000, the full-width
                // space of Japanese text. The font need not have a glyph for them.
                if (cp == ' ' || cp == '\n' || cp == 0x3000) continue;
                // FreeType returns index 0 for a character the font does not map, which would show
                // as an empty box or similar.
                EXPECT_NE(FT_Get_Char_Index(f, cp), 0u)
                    << locale << "/" << key << ": U+" << std::hex << static_cast<unsigned>(cp);
            }
            // ok is set when the loop's range is evaluated, before the first character, so it is
            // valid here even for a text that decodes to nothing.
            EXPECT_TRUE(ok) << locale << "/" << key << " is not UTF-8";
        }
    }
    // The number font draws the clue numbers and the counts.
    FT_Face num = face("fonts/GodoB.ttf");
    ASSERT_NE(num, nullptr);
    // Digits with the slash, colon, question mark and brackets are the full set this font is held
    // to.
    for (char c : std::string("0123456789/:?()")) EXPECT_NE(FT_Get_Char_Index(num, c), 0u) << c;
}

TEST_F(AssetStrings, TextsFitTheSpaceTheyAreShownIn) {
    struct Case {
        const char* key;
        int px;
        // The limit applies to the widest line, so a text with a line break is measured line by
        // line.
        double maxWidth;
    };
    const Case cases[] = {
        {"loading", 40, 210},  // the web-view title must leave room for the bar's buttons
        {"hint", 28, 120},     // the game pad's hint box
        {"start", 40, 230},
        {"on", 32, 170},
        {"off", 32, 170},
        {"do", 32, 170},
        {"normal", 32, 170},
        {"slow", 32, 170},
        {"fast", 32, 170},
        {"medium", 32, 170},
        {"strong", 32, 170},
        {"bgm", 32, 270},
        {"sfx", 32, 270},
        {"vibration", 32, 270},
        {"pad_mode", 32, 270},
        {"reset", 32, 270},
        {"shop", 40, 500},
        {"settings", 44, 475},
        {"device_not_compatible", 30, 380},
        {"free", 30, 380},
        {"downloaded", 30, 380},
        {"clear_time", 26, 300},
        {"start_desc", 24, 680},
        {"continue_desc", 24, 680},
    };
    for (const char* locale : kLocales) {
        for (const Case& c : cases) {
            // The same limits hold in all three locales, but the width is measured with the
            // locale's own font, so one key can pass in one language and fail in another.
            EXPECT_LE(widestLine(fontOf(locale), text(locale, c.key), c.px), c.maxWidth)
                << locale << "/" << c.key;
        }
        // The green button is 250 wide, 320 for "continue" in Japanese.
        EXPECT_LE(widestLine(fontOf(locale), text(locale, "continue"), 40),
                  std::string(locale) == "ja" ? 300 : 230)
            << locale;
        // Detailed-settings rows: 32 pt, or 28 when the label has two lines (2 less in Japanese).
        for (const char* key :
             {"pad_delay", "vibration_in_touch", "vibration_intensity", "overwrite_without_toggle",
              "ends_with_x", "small_keypad", "battery_saving"}) {
            std::string s = text(locale, key);
            // The size follows from the text itself: a Japanese label with a line break is
            // measured at 28 - 2 = 26, an English one without a break at 32.
            int px = s.find('\n') != std::string::npos ? 28 : 32;
            if (std::string(locale) == "ja") px -= 2;
            EXPECT_LE(widestLine(fontOf(locale), s, px), 270) << locale << "/" << key;
            // Limits a label to two lines, the most that the smaller size above is meant for.
            EXPECT_LE(std::count(s.begin(), s.end(), '\n'), 1) << locale << "/" << key;
        }
    }
}

// ---- the other files -----------------------------------------------------------------------------

TEST(AssetFiles, ShadersDeclareTheirInputs) {
    std::string blur = readFile(kRoot + "shaders/blur.frag");
    std::string invert = readFile(kRoot + "shaders/invert.frag");
    for (const char* decl :
         {"varying vec4 v_fragmentColor;", "varying vec2 v_texCoord;", "uniform sampler2D u_texture;"}) {
        // The declarations are sought as literal text, so a change of spacing or precision in the
        // shader source fails here even if it would still compile.
        EXPECT_NE(blur.find(decl), std::string::npos) << decl;
        EXPECT_NE(invert.find(decl), std::string::npos) << decl;
    }
    for (const char* decl :
         {"uniform vec2 resolution;", "uniform float blurRadius;", "uniform float sampleNum;"})
        EXPECT_NE(blur.find(decl), std::string::npos) << decl;
}

TEST(AssetFiles, SoundsMusicAndFallbackIconExist) {
    for (const char* name : {"snds/click.ogg", "snds/fanfare.ogg"}) {
        std::string data = readFile(kRoot + name);
        // The first four bytes of an Ogg stream are "OggS". For a missing file the data is empty
        // and the comparison gives a nonzero result, so absence fails too.
        EXPECT_EQ(data.compare(0, 4, "OggS"), 0) << name;
    }
    for (int i = 1; i <= 10; ++i) {
        char name[32];
        // Two digits with a leading zero, so the names run from bgm01.mid to bgm10.mid.
        std::snprintf(name, sizeof name, "bgms/bgm%02d.mid", i);
        std::string data = readFile(kRoot + name);
        // A MIDI header chunk takes 14 bytes: a 4-byte tag, a 4-byte length and 6 bytes of data. A
        // file no longer than that holds no track.
        ASSERT_GT(data.size(), 14u) << name;
        EXPECT_EQ(data.compare(0, 4, "MThd"), 0) << name;
        EXPECT_NE(data.find("MTrk"), std::string::npos) << name;
    }
    int w = 0, h = 0;
    // Asserted, because the two sizes below mean nothing if the picture could not be read.
    ASSERT_TRUE(pngSize(kRoot + "img_missing.png", w, h));
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 256);
    // The sprite sources stay out of the asset root.
    EXPECT_TRUE(readFile(kRoot + "sprites/make_svgs.py").empty());
}

}  // namespace
