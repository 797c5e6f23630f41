/*
 * Reads an XML property list into a ValueMap and writes one back as text. Reading is a single
 * forward pass: parseDocument checks the outer frame, and parseValueBody calls itself for the
 * values inside arrays and dicts, sharing one position in the text. The first failure travels up
 * as false and ends the parse, with no attempt to recover. Writing is the mirror image, with
 * writeMap and writeValue calling each other and the depth serving as indentation.
 */
#include "engine/Plist.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

// Plists nest shallowly; the limit keeps a hostile file from exhausting the stack.
const int kMaxDepth = 200;

// Holds a view, not a copy, so the text must outlive the parser. On success a reading method
// leaves _pos just behind what it consumed; after a failure the position has no further use.
class Parser {
public:
    explicit Parser(std::string_view text) : _s(text) {}

    // Accepts exactly one dict inside the plist element, with nothing but skippable matter around
    // it. Anything left after the closing tag fails the document, and out is written only once all
    // checks have passed.
    bool parseDocument(ValueMap& out) {
        skipMisc();
        if (!startsWith("<plist")) return false;
        std::string name;
        bool selfClosing = false;
        if (!readOpenTag(name, selfClosing) || name != "plist" || selfClosing) return false;
        skipMisc();
        Value root;
        std::string tag;
        if (!readOpenTag(tag, selfClosing)) return false;
        if (tag != "dict") return false;
        if (!parseValueBody(tag, selfClosing, root, 0)) return false;
        skipMisc();
        if (!readCloseTag("plist")) return false;
        skipMisc();
        if (_pos != _s.size()) return false;
        out = std::move(root.asValueMap());
        return true;
    }

private:
    bool startsWith(const char* p) const {
        size_t n = std::strlen(p);
        // _pos never exceeds the size, so the unsigned subtraction can't wrap.
        return _s.size() - _pos >= n && _s.compare(_pos, n, p) == 0;
    }

    void skipSpace() {
        while (_pos < _s.size() && (_s[_pos] == ' ' || _s[_pos] == '\t' || _s[_pos] == '\n' ||
                                    _s[_pos] == '\r'))
            ++_pos;
    }

    bool skipPast(const char* end) {
        size_t at = _s.find(end, _pos);
        if (at == std::string_view::npos) {
            // With no terminator the rest of the text is used up, so the next tag read fails.
            _pos = _s.size();
            return false;
        }
        _pos = at + std::strlen(end);
        return true;
    }

    // Whitespace, the XML declaration, processing instructions, comments and the doctype.
    void skipMisc() {
        for (;;) {
            skipSpace();
            // The UTF-8 byte order mark is three bytes long.
            if (startsWith("\xEF\xBB\xBF")) {
                _pos += 3;
            } else if (startsWith("<?")) {
                if (!skipPast("?>")) return;
            } else if (startsWith("<!--")) {
                if (!skipPast("-->")) return;
            } else if (startsWith("<!DOCTYPE")) {
                if (!skipPast(">")) return;
            } else {
                return;
            }
        }
    }

    // "<name attr...>" or "<name/>"; attributes are skipped.
    bool readOpenTag(std::string& name, bool& selfClosing) {
        // Names consist of letters and digits only. A closing tag fails here because its '/' is
        // neither, which is how a missing value is noticed.
        if (_pos >= _s.size() || _s[_pos] != '<') return false;
        ++_pos;
        size_t start = _pos;
        while (_pos < _s.size() && (std::isalnum(static_cast<unsigned char>(_s[_pos])))) ++_pos;
        if (_pos == start) return false;
        name.assign(_s.substr(start, _pos - start));
        char quote = 0;
        // Quotes are tracked so that a '>' inside an attribute value doesn't end the tag.
        while (_pos < _s.size()) {
            char c = _s[_pos];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                // In "<dict/>" the character before '>' is the slash. At least one name character
                // has been read, so looking one back stays inside the text.
                selfClosing = _s[_pos - 1] == '/';
                ++_pos;
                return true;
            }
            ++_pos;
        }
        return false;
    }

    bool readCloseTag(const char* name) {
        std::string want = std::string("</") + name;
        // The name must be followed by optional space and '>', so "</dict >" passes while
        // "</dictx>" fails.
        if (!startsWith(want.c_str())) return false;
        _pos += want.size();
        skipSpace();
        if (_pos >= _s.size() || _s[_pos] != '>') return false;
        ++_pos;
        return true;
    }

    // Each further byte carries six bits. U+20AC takes the three-byte branch and becomes E2 82 AC.
    // The caller rejects values above 0x10FFFF, so four bytes are enough.
    static void appendUtf8(std::string& out, unsigned long cp) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    // Character data up to the next tag, with entities and CDATA sections resolved.
    bool readText(std::string& out) {
        // Stops in front of the next tag without consuming it. Comments are dropped and the text
        // around them joined, so "a<!--x-->b" reads as "ab". Running out of text before a tag is a
        // failure.
        out.clear();
        while (_pos < _s.size()) {
            char c = _s[_pos];
            if (c == '<') {
                if (startsWith("<![CDATA[")) {
                    // CDATA content is copied as it stands, so an '&' in it is not taken for an
                    // entity.
                    size_t start = _pos + 9;
                    size_t end = _s.find("]]>", start);
                    if (end == std::string_view::npos) return false;
                    out.append(_s.substr(start, end - start));
                    _pos = end + 3;
                    continue;
                }
                if (startsWith("<!--")) {
                    if (!skipPast("-->")) return false;
                    continue;
                }
                return true;
            }
            if (c == '&') {
                size_t end = _s.find(';', _pos);
                // The length limit makes a stray '&' fail instead of pairing with a distant ';'.
                if (end == std::string_view::npos || end - _pos > 12) return false;
                std::string_view ent = _s.substr(_pos + 1, end - _pos - 1);
                if (ent == "amp") out += '&';
                else if (ent == "lt") out += '<';
                else if (ent == "gt") out += '>';
                else if (ent == "quot") out += '"';
                else if (ent == "apos") out += '\'';
                else if (ent.size() > 1 && ent[0] == '#') {
                    std::string digits(ent.substr(1));
                    int base = 10;
                    // For "&#x41;" the digits start as "x41"; the base becomes 16, "41" remains,
                    // and the result is 65, the letter A.
                    if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
                        base = 16;
                        digits.erase(0, 1);
                    }
                    char* endp = nullptr;
                    unsigned long cp = std::strtoul(digits.c_str(), &endp, base);
                    // Digits can be empty after the 'x' is removed, and *endp catches trailing
                    // characters such as the 'a' in "&#12a;".
                    if (digits.empty() || *endp != '\0' || cp == 0 || cp > 0x10FFFF) return false;
                    appendUtf8(out, cp);
                } else {
                    return false;
                }
                _pos = end + 1;
                continue;
            }
            out += c;
            ++_pos;
        }
        return false;
    }

    // Text element: "<tag>text</tag>" (the open tag is already read).
    bool readTextElement(const std::string& tag, bool selfClosing, std::string& text) {
        text.clear();
        // "<string/>" counts as an empty text and has no closing tag to read.
        if (selfClosing) return true;
        if (!readText(text)) return false;
        return readCloseTag(tag.c_str());
    }

    static std::string trim(const std::string& s) {
        size_t b = s.find_first_not_of(" \t\r\n");
        if (b == std::string::npos) return "";
        size_t e = s.find_last_not_of(" \t\r\n");
        return s.substr(b, e - b + 1);
    }

    // Reads the rest of a value whose open tag has been consumed, up to and including its closing
    // tag. The root dict has depth 0 and each nested value adds one. An unknown tag fails the
    // whole document instead of being skipped.
    bool parseValueBody(const std::string& tag, bool selfClosing, Value& out, int depth) {
        if (depth > kMaxDepth) return false;
        if (tag == "true" || tag == "false") {
            // Both "<true/>" and "<true></true>" are accepted.
            if (!selfClosing && !readCloseTag(tag.c_str())) return false;
            out = Value(tag == "true");
            return true;
        }
        if (tag == "string" || tag == "date" || tag == "data") {
            std::string text;
            if (!readTextElement(tag, selfClosing, text)) return false;
            // Whitespace belongs to a string and is kept. Dates and data are trimmed but otherwise
            // stored as plain text; data is not decoded.
            out = Value(tag == "string" ? text : trim(text));
            return true;
        }
        if (tag == "integer") {
            std::string text;
            if (!readTextElement(tag, selfClosing, text)) return false;
            text = trim(text);
            char* end = nullptr;
            // strtoll sets errno on overflow but doesn't reset it on success, so an old ERANGE
            // would be mistaken for a new one.
            errno = 0;
            long long v = std::strtoll(text.c_str(), &end, 10);
            if (text.empty() || *end != '\0') return false;
            // A number too large for int is kept as a double: 3000000000 becomes 3e9 instead of
            // being cut off.
            if (errno == ERANGE || v > INT_MAX || v < INT_MIN) {
                out = Value(std::strtod(text.c_str(), nullptr));
            } else {
                out = Value(int(v));
            }
            return true;
        }
        if (tag == "real") {
            std::string text;
            if (!readTextElement(tag, selfClosing, text)) return false;
            text = trim(text);
            char* end = nullptr;
            double v = std::strtod(text.c_str(), &end);
            if (text.empty() || *end != '\0') return false;
            out = Value(v);
            return true;
        }
        if (tag == "array") {
            ValueVector vec;
            if (!selfClosing) {
                for (;;) {
                    skipMisc();
                    // Any closing tag ends the loop; readCloseTag below then checks that it is the
                    // array's own.
                    if (startsWith("</")) break;
                    std::string child;
                    bool childClosing = false;
                    if (!readOpenTag(child, childClosing)) return false;
                    Value v;
                    if (!parseValueBody(child, childClosing, v, depth + 1)) return false;
                    vec.push_back(std::move(v));
                }
                if (!readCloseTag("array")) return false;
            }
            out = Value(std::move(vec));
            return true;
        }
        if (tag == "dict") {
            ValueMap map;
            if (!selfClosing) {
                for (;;) {
                    skipMisc();
                    if (startsWith("</")) break;
                    std::string keyTag;
                    bool keyClosing = false;
                    // Keys and values must alternate, so a value without a key fails here.
                    if (!readOpenTag(keyTag, keyClosing) || keyTag != "key") return false;
                    std::string key;
                    if (!readTextElement(keyTag, keyClosing, key)) return false;
                    skipMisc();
                    std::string child;
                    bool childClosing = false;
                    if (!readOpenTag(child, childClosing)) return false;
                    Value v;
                    if (!parseValueBody(child, childClosing, v, depth + 1)) return false;
                    // When a key occurs twice, the later value replaces the earlier one.
                    map[key] = std::move(v);
                }
                if (!readCloseTag("dict")) return false;
            }
            out = Value(std::move(map));
            return true;
        }
        return false;
    }

    std::string_view _s;
    size_t _pos = 0;
};

// Quotes stay as they are, because the result is used only as element text and never inside an
// attribute.
void escape(std::string& out, const std::string& s) {
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
}

void indent(std::string& out, int depth) { out.append(size_t(depth), '\t'); }

std::string formatReal(double d, int digits) {
    // Named explicitly so the spelling doesn't depend on the C library; strtod in the parser reads
    // these words back.
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.*g", digits, d);
    return buf;
}

void writeValue(std::string& out, const Value& v, int depth);

void writeMap(std::string& out, const ValueMap& map, int depth) {
    indent(out, depth);
    out += "<dict>\n";
    for (const auto& kv : map) {
        // A key written without a value would be followed by another key or the closing tag, and
        // the parser rejects both.
        if (kv.second.isNull()) continue;
        indent(out, depth + 1);
        out += "<key>";
        escape(out, kv.first);
        out += "</key>\n";
        writeValue(out, kv.second, depth + 1);
    }
    indent(out, depth);
    out += "</dict>\n";
}

void writeValue(std::string& out, const Value& v, int depth) {
    switch (v.getType()) {
        // Nothing is written for a null, so an array holding one comes back shorter and its later
        // items move down.
        case Value::Type::NONE: return;
        case Value::Type::BOOLEAN:
            indent(out, depth);
            out += v.asBool() ? "<true/>\n" : "<false/>\n";
            return;
        case Value::Type::INTEGER:
            indent(out, depth);
            out += "<integer>" + v.asString() + "</integer>\n";
            return;
        case Value::Type::FLOAT:
            indent(out, depth);
            // Nine significant digits bring a float back exactly, and the double below needs 17.
            // The parser returns either one as a double.
            out += "<real>" + formatReal(v.asDouble(), 9) + "</real>\n";
            return;
        case Value::Type::DOUBLE:
            indent(out, depth);
            out += "<real>" + formatReal(v.asDouble(), 17) + "</real>\n";
            return;
        case Value::Type::STRING:
            indent(out, depth);
            out += "<string>";
            escape(out, v.asString());
            out += "</string>\n";
            return;
        case Value::Type::VECTOR:
            indent(out, depth);
            out += "<array>\n";
            for (const Value& item : v.asValueVector()) writeValue(out, item, depth + 1);
            indent(out, depth);
            out += "</array>\n";
            return;
        case Value::Type::MAP: writeMap(out, v.asValueMap(), depth); return;
    }
}

}  // namespace

bool Plist::parse(std::string_view xml, ValueMap& out) {
    // Cleared before parsing, so a failure leaves the caller with an empty map and not with old or
    // partial content.
    out.clear();
    ValueMap result;
    Parser parser(xml);
    if (!parser.parseDocument(result)) return false;
    out = std::move(result);
    return true;
}

std::string Plist::write(const ValueMap& map) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\">\n";
    // An empty map still produces a dict element, which parse requires.
    writeMap(out, map, 0);
    out += "</plist>\n";
    return out;
}

}  // namespace engine
