#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Value;

using ValueVector = std::vector<Value>;
// Ordered, so that files written from a map are the same for the same content.
using ValueMap = std::map<std::string, Value>;

// A tagged value: what plists and the key-value store hold.
class Value {
public:
    enum class Type { NONE, BOOLEAN, INTEGER, FLOAT, DOUBLE, STRING, VECTOR, MAP };

    static const Value kNull;

    Value();
    Value(bool v);
    Value(int v);
    Value(float v);
    Value(double v);
    Value(const char* v);
    Value(const std::string& v);
    Value(std::string&& v);
    Value(const ValueVector& v);
    Value(ValueVector&& v);
    Value(const ValueMap& v);
    Value(ValueMap&& v);

    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();

    Type getType() const { return _type; }
    bool isNull() const { return _type == Type::NONE; }

    // Conversions: a number counts as true when not 0, a string only when it is "true";
    // floating values are truncated toward 0 (saturating) for asInt; strings go through
    // strtol/strtod (0 when not a number); bool gives 0/1. Vectors and maps convert to
    // false/0/"".
    bool asBool() const;
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    // Floating values are written with enough digits to read back exactly.
    std::string asString() const;

    // The held vector/map. On a value of another kind the const forms give an empty one; the
    // non-const forms first turn the value into an empty vector/map, so it can be filled in place.
    const ValueVector& asValueVector() const;
    ValueVector& asValueVector();
    const ValueMap& asValueMap() const;
    ValueMap& asValueMap();

    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

private:
    void clear();
    void copyFrom(const Value& other);

    Type _type = Type::NONE;
    union {
        bool b;
        int i;
        float f;
        double d;
    } _num{};
    std::string _str;
    std::unique_ptr<ValueVector> _vec;
    std::unique_ptr<ValueMap> _map;
};

}  // namespace engine
