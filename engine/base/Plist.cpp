/*
 * Turns XML property lists into Value trees and back. Parsing runs in stages: entity references
 * are checked on the raw text, tinyxml2 builds the document, the single plist element is picked
 * out, and readValue converts its dict recursively. A failure at any stage drops the partial tree,
 * because the caller's map is filled only at the very end. Writing goes the other way, with
 * writeMap and writeValue calling each other to push elements into an XML printer.
 */
#include "engine/base/Plist.h"

#include <tinyxml2.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace engine {

namespace {

using tinyxml2::XMLElement;
using tinyxml2::XMLNode;
using tinyxml2::XMLText;

// Plists nest shallowly; the XML parser refuses deeper documents before this matters, and the limit
// keeps the conversion's recursion bounded on its own.
const int kMaxDepth = 200;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A null pointer counts as all space, like an empty string.
bool allSpace(const char* s) {
    for (; s && *s; ++s) {
        if (!isSpace(*s)) return false;
    }
    return true;
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The XML parser passes unknown entities through as text; a plist with one is broken. Checks every
// reference outside comments and CDATA sections: the five named ones or a character number.
bool referencesValid(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        // Comments and CDATA sections are skipped whole, since an ampersand inside them is plain
        // text. One that is never closed fails the check.
        if (s.compare(i, 4, "<!--") == 0) {
            size_t end = s.find("-->", i + 4);
            if (end == std::string_view::npos) return false;
            i = end + 3;
        } else if (s.compare(i, 9, "<![CDATA[") == 0) {
            size_t end = s.find("]]>", i + 9);
            if (end == std::string_view::npos) return false;
            i = end + 3;
        } else if (s[i] == '&') {
            size_t end = s.find(';', i);
            // Limits the name between ampersand and semicolon to 11 characters, so a bare
            // ampersand is not paired with a semicolon far along in the text.
            if (end == std::string_view::npos || end - i > 12) return false;
            std::string_view ent = s.substr(i + 1, end - i - 1);
            if (ent != "amp" && ent != "lt" && ent != "gt" && ent != "quot" && ent != "apos") {
                if (ent.size() < 2 || ent[0] != '#') return false;
                std::string digits(ent.substr(1));
                int base = 10;
                // For the reference #x41, digits shrinks from x41 to 41 and is read in base 16 as
                // 65.
                if (digits[0] == 'x' || digits[0] == 'X') {
                    base = 16;
                    digits.erase(0, 1);
                }
                char* endp = nullptr;
                unsigned long cp = std::strtoul(digits.c_str(), &endp, base);
                // The empty check catches a bare #x, whose digits are gone after the erase.
                // Character 0 and numbers above 0x10FFFF, the last Unicode code point, are
                // refused.
                if (digits.empty() || *endp != '\0' || cp == 0 || cp > 0x10FFFF) return false;
            }
            i = end + 1;
        } else {
            ++i;
        }
    }
    return true;
}

// The character data of a value element (text and CDATA, comments skipped); false when it holds
// elements.
bool elementText(const XMLElement* e, std::string& out) {
    out.clear();
    for (const XMLNode* n = e->FirstChild(); n; n = n->NextSibling()) {
        // Pieces are joined, so text interrupted by a comment or a CDATA section comes back as one
        // string.
        if (const XMLText* t = n->ToText()) {
            out += t->Value();
        } else if (!n->ToComment()) {
            return false;
        }
    }
    return true;
}

// The element children of a dict or an array, in order; false when text stands between them.
bool childElements(const XMLElement* e, std::vector<const XMLElement*>& out) {
    for (const XMLNode* n = e->FirstChild(); n; n = n->NextSibling()) {
        if (const XMLElement* c = n->ToElement()) {
            out.push_back(c);
        } else if (const XMLText* t = n->ToText()) {
            // Blank text between elements is tolerated, but a CDATA section is refused even when
            // it is blank.
            if (t->CData() || !allSpace(t->Value())) return false;
        } else if (!n->ToComment()) {
            return false;
        }
    }
    return true;
}

// Converts one element and, through array and dict, everything below it. out is assigned only once
// the whole element has been read, and an unknown tag falls through to the final false.
bool readValue(const XMLElement* e, Value& out, int depth) {
    if (depth > kMaxDepth) return false;
    const std::string tag = e->Name();
    if (tag == "true" || tag == "false") {
        std::string text;
        if (!elementText(e, text) || !text.empty()) return false;
        out = Value(tag == "true");
        return true;
    }
    if (tag == "string" || tag == "date" || tag == "data") {
        std::string text;
        if (!elementText(e, text)) return false;
        // Only a string keeps its outer whitespace. The content of date and data is trimmed but
        // otherwise left as text, so data is not base64-decoded.
        out = Value(tag == "string" ? text : trim(text));
        return true;
    }
    if (tag == "integer" || tag == "real") {
        // Numbers may stand between spaces; nothing else may follow them.
        std::string text;
        if (!elementText(e, text)) return false;
        text = trim(text);
        if (tag == "real") {
            char* end = nullptr;
            // strtod also accepts nan, inf and -inf, the spellings formatReal writes, so those
            // values can be read back.
            double v = std::strtod(text.c_str(), &end);
            if (text.empty() || *end != '\0') return false;
            out = Value(v);
            return true;
        }
        char* end = nullptr;
        // strtoll reports overflow through errno and does not reset it on success, so an old
        // ERANGE would be mistaken for a new one.
        errno = 0;
        long long v = std::strtoll(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0') return false;
        // An integer that does not fit an int is kept as a double.
        if (errno == ERANGE || v > INT_MAX || v < INT_MIN) {
            // Parses the text again instead of converting v, because v is clamped when the number
            // exceeds even a long long. With a 32-bit int, 3000000000 takes this path.
            out = Value(std::strtod(text.c_str(), nullptr));
        } else {
            out = Value(int(v));
        }
        return true;
    }
    std::vector<const XMLElement*> children;
    if (tag == "array") {
        if (!childElements(e, children)) return false;
        ValueVector vec;
        vec.reserve(children.size());
        for (const XMLElement* c : children) {
            Value v;
            if (!readValue(c, v, depth + 1)) return false;
            vec.push_back(std::move(v));
        }
        out = Value(std::move(vec));
        return true;
    }
    if (tag == "dict") {
        // Children must alternate between key and value; an even count also guarantees that
        // children[i + 1] exists in the loop.
        if (!childElements(e, children) || children.size() % 2 != 0) return false;
        ValueMap map;
        for (size_t i = 0; i < children.size(); i += 2) {
            std::string key;
            if (std::strcmp(children[i]->Name(), "key") != 0 || !elementText(children[i], key)) return false;
            Value v;
            if (!readValue(children[i + 1], v, depth + 1)) return false;
            map[key] = std::move(v);  // the last of a repeated key wins
        }
        out = Value(std::move(map));
        return true;
    }
    return false;
}

// The one "plist" element of the document, with nothing but comments, the declaration and the
// doctype around it.
const XMLElement* plistElement(const tinyxml2::XMLDocument& doc) {
    const XMLElement* root = nullptr;
    for (const XMLNode* n = doc.FirstChild(); n; n = n->NextSibling()) {
        if (const XMLElement* e = n->ToElement()) {
            // A second top-level element fails, whatever its name.
            if (root) return nullptr;
            root = e;
        } else if (const XMLText* t = n->ToText()) {
            if (t->CData() || !allSpace(t->Value())) return nullptr;
        }
    }
    if (!root || std::strcmp(root->Name(), "plist") != 0) return nullptr;
    return root;
}

std::string formatReal(double d, int digits) {
    // Non-finite values are spelled out here because printf may write them differently from one
    // platform to another.
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    // The longest result, 17 digits with sign, point and a three-digit exponent, takes 24
    // characters plus the terminator.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.*g", digits, d);
    return buf;
}

void textElement(tinyxml2::XMLPrinter& p, const char* tag, const std::string& text) {
    p.OpenElement(tag);
    p.PushText(text.c_str());
    p.CloseElement();
}

void writeValue(tinyxml2::XMLPrinter& p, const Value& v);

void writeMap(tinyxml2::XMLPrinter& p, const ValueMap& map) {
    p.OpenElement("dict");
    for (const auto& kv : map) {
        // The key is dropped along with its null value: a key on its own would leave an odd number
        // of children, which readValue refuses.
        if (kv.second.isNull()) continue;
        textElement(p, "key", kv.first);
        writeValue(p, kv.second);
    }
    p.CloseElement();
}

void writeValue(tinyxml2::XMLPrinter& p, const Value& v) {
    switch (v.getType()) {
        case Value::Type::NONE:
            // A null item in an array writes nothing, so the items after it move up: 1, NONE, 2
            // reads back as two items.
            return;
        case Value::Type::BOOLEAN:
            p.OpenElement(v.asBool() ? "true" : "false");
            p.CloseElement();
            return;
        case Value::Type::INTEGER:
            textElement(p, "integer", v.asString());
            return;
        case Value::Type::FLOAT:
            // Nine significant digits tell any two floats apart, as 17 do for doubles. 0.1f is
            // written as 0.100000001, and readValue makes a double of it.
            textElement(p, "real", formatReal(v.asDouble(), 9));
            return;
        case Value::Type::DOUBLE:
            textElement(p, "real", formatReal(v.asDouble(), 17));
            return;
        case Value::Type::STRING:
            textElement(p, "string", v.asString());
            return;
        case Value::Type::VECTOR:
            p.OpenElement("array");
            for (const Value& item : v.asValueVector()) writeValue(p, item);
            p.CloseElement();
            return;
        case Value::Type::MAP:
            writeMap(p, v.asValueMap());
            return;
    }
}

}  // namespace

bool Plist::parse(std::string_view xml, ValueMap& out) {
    out.clear();
    if (!referencesValid(xml)) return false;
    // Entities are decoded and whitespace is kept, so a string value does not lose its leading or
    // trailing spaces; readValue trims the other kinds itself.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return false;
    const XMLElement* plist = plistElement(doc);
    std::vector<const XMLElement*> children;
    if (!plist || !childElements(plist, children) || children.size() != 1) return false;
    // Ensures that root holds a map by the time asValueMap is moved from below.
    if (std::strcmp(children[0]->Name(), "dict") != 0) return false;
    Value root;
    if (!readValue(children[0], root, 0)) return false;
    out = std::move(root.asValueMap());
    return true;
}

std::string Plist::write(const ValueMap& map) {
    tinyxml2::XMLPrinter p;
    p.PushDeclaration("xml version=\"1.0\" encoding=\"UTF-8\"");
    p.OpenElement("plist");
    p.PushAttribute("version", "1.0");
    writeMap(p, map);
    p.CloseElement();
    std::string out = p.CStr();
    if (out.empty() || out.back() != '\n') out += '\n';
    return out;
}

}  // namespace engine
