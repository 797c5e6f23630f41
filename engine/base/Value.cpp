/*
 * Implements a tagged value whose _type says which storage counts: the _num union for booleans and
 * numbers, _str for strings, _vec or _map for containers. A VECTOR always has a non-null _vec and
 * a MAP a non-null _map, which the accessors and the comparison rely on without checking. Copies
 * are deep, and moves leave the source as NONE. The as... conversions never fail but fall back to
 * a neutral result.
 */
#include "engine/base/Value.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

const Value Value::kNull;

namespace {

// Converting an out-of-range or NaN double to int is undefined behaviour, so those cases are
// settled before the cast: 3e9 gives INT_MAX, NaN gives 0, and -2.7 is cut to -2.
int saturateToInt(double d) {
    if (std::isnan(d)) return 0;
    if (d >= double(INT_MAX)) return INT_MAX;
    if (d <= double(INT_MIN)) return INT_MIN;
    return int(d);
}

// Reads the leading number and ignores what follows, so "12abc" gives 12. strtol itself saturates
// to the range of long; the two checks narrow that to int where long is wider.
int parseInt(const std::string& s) {
    errno = 0;
    long v = std::strtol(s.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}

// The const accessors return references to these, so they must outlive any call.
const ValueVector kEmptyVector;
const ValueMap kEmptyMap;

}  // namespace

Value::Value() = default;
Value::Value(bool v) : _type(Type::BOOLEAN) {
    _num.b = v;
}
Value::Value(int v) : _type(Type::INTEGER) {
    _num.i = v;
}
Value::Value(float v) : _type(Type::FLOAT) {
    _num.f = v;
}
Value::Value(double v) : _type(Type::DOUBLE) {
    _num.d = v;
}
// A null pointer becomes an empty string, not a NONE value. Without this overload a string literal
// would pick the bool constructor, as pointer to bool is a built-in conversion.
Value::Value(const char* v) : _type(Type::STRING), _str(v ? v : "") {}
Value::Value(const std::string& v) : _type(Type::STRING), _str(v) {}
Value::Value(std::string&& v) : _type(Type::STRING), _str(std::move(v)) {}
Value::Value(const ValueVector& v) : _type(Type::VECTOR), _vec(new ValueVector(v)) {}
Value::Value(ValueVector&& v) : _type(Type::VECTOR), _vec(new ValueVector(std::move(v))) {}
Value::Value(const ValueMap& v) : _type(Type::MAP), _map(new ValueMap(v)) {}
Value::Value(ValueMap&& v) : _type(Type::MAP), _map(new ValueMap(std::move(v))) {}

Value::Value(const Value& other) {
    copyFrom(other);
}

// Being noexcept lets std::vector move its elements when it grows instead of deep-copying them.
Value::Value(Value&& other) noexcept
    : _type(other._type),
      _num(other._num),
      _str(std::move(other._str)),
      _vec(std::move(other._vec)),
      _map(std::move(other._map)) {
    // The source has lost its containers, so its tag must no longer promise one.
    other._type = Type::NONE;
}

// Since the copy is finished before anything here changes, a failed allocation leaves this value
// as it was.
Value& Value::operator=(const Value& other) {
    if (this != &other) {
        // Copy first: other may live inside this value's own vector or map.
        Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        _type = other._type;
        _num = other._num;
        _str = std::move(other._str);
        _vec = std::move(other._vec);
        _map = std::move(other._map);
        other._type = Type::NONE;
    }
    return *this;
}

Value::~Value() = default;

// Frees every kind of storage, so nothing of the former content lingers behind a new tag.
void Value::clear() {
    _type = Type::NONE;
    _num.d = 0;
    _str.clear();
    _vec.reset();
    _map.reset();
}

// Copying the vector or map copies each element through the copy constructor, so nested values are
// duplicated all the way down.
void Value::copyFrom(const Value& other) {
    _type = other._type;
    _num = other._num;
    _str = other._str;
    _vec.reset(other._vec ? new ValueVector(*other._vec) : nullptr);
    _map.reset(other._map ? new ValueMap(*other._map) : nullptr);
}

bool Value::asBool() const {
    switch (_type) {
        case Type::BOOLEAN:
            return _num.b;
        case Type::INTEGER:
            return _num.i != 0;
        case Type::FLOAT:
            return _num.f != 0.0f;
        case Type::DOUBLE:
            return _num.d != 0.0;
        case Type::STRING:
            // An exact match: "True" and "1" both give false.
            return _str == "true";
        default:
            return false;
    }
}

int Value::asInt() const {
    switch (_type) {
        case Type::BOOLEAN:
            return _num.b ? 1 : 0;
        case Type::INTEGER:
            return _num.i;
        case Type::FLOAT:
            return saturateToInt(_num.f);
        case Type::DOUBLE:
            return saturateToInt(_num.d);
        case Type::STRING:
            return parseInt(_str);
        default:
            return 0;
    }
}

float Value::asFloat() const {
    switch (_type) {
        case Type::BOOLEAN:
            return _num.b ? 1.0f : 0.0f;
        case Type::INTEGER:
            // Integers beyond 2^24 may round: 16777217 becomes 16777216.
            return float(_num.i);
        case Type::FLOAT:
            return _num.f;
        case Type::DOUBLE:
            return float(_num.d);
        case Type::STRING:
            return std::strtof(_str.c_str(), nullptr);
        default:
            return 0.0f;
    }
}

double Value::asDouble() const {
    switch (_type) {
        case Type::BOOLEAN:
            return _num.b ? 1.0 : 0.0;
        case Type::INTEGER:
            return double(_num.i);
        case Type::FLOAT:
            return double(_num.f);
        case Type::DOUBLE:
            return _num.d;
        case Type::STRING:
            return std::strtod(_str.c_str(), nullptr);
        default:
            return 0.0;
    }
}

std::string Value::asString() const {
    // Enough for the longest number: a double at 17 digits with sign, point and exponent takes 24
    // characters.
    char buf[40];
    switch (_type) {
        case Type::BOOLEAN:
            return _num.b ? "true" : "false";
        case Type::INTEGER:
            std::snprintf(buf, sizeof buf, "%d", _num.i);
            return buf;
        case Type::FLOAT:
            // 9 significant digits identify any float and 17 any double. 0.1f is written as
            // 0.100000001, which reads back as the same float.
            std::snprintf(buf, sizeof buf, "%.9g", double(_num.f));
            return buf;
        case Type::DOUBLE:
            std::snprintf(buf, sizeof buf, "%.17g", _num.d);
            return buf;
        case Type::STRING:
            return _str;
        default:
            return "";
    }
}

const ValueVector& Value::asValueVector() const {
    return _type == Type::VECTOR ? *_vec : kEmptyVector;
}

// On a non-const Value this overload is chosen even for a mere read, and it discards a value of
// another kind. Read through a const reference to keep it.
ValueVector& Value::asValueVector() {
    if (_type != Type::VECTOR) {
        clear();
        _type = Type::VECTOR;
        _vec.reset(new ValueVector());
    }
    return *_vec;
}

const ValueMap& Value::asValueMap() const {
    return _type == Type::MAP ? *_map : kEmptyMap;
}

// Returns the live map, so changes made through the reference change this value. It dangles once
// the value is cleared or assigned.
ValueMap& Value::asValueMap() {
    if (_type != Type::MAP) {
        clear();
        _type = Type::MAP;
        _map.reset(new ValueMap());
    }
    return *_map;
}

// Kinds are compared first and nothing is converted, so Value(1) and Value(1.0) differ.
bool Value::operator==(const Value& other) const {
    if (_type != other._type) return false;
    switch (_type) {
        case Type::NONE:
            return true;
        case Type::BOOLEAN:
            return _num.b == other._num.b;
        case Type::INTEGER:
            return _num.i == other._num.i;
        case Type::FLOAT:
            return _num.f == other._num.f;
        case Type::DOUBLE:
            return _num.d == other._num.d;
        case Type::STRING:
            return _str == other._str;
        case Type::VECTOR:
            // Compares contents element by element, not pointers, coming back here for nested
            // values.
            return *_vec == *other._vec;
        case Type::MAP:
            return *_map == *other._map;
    }
    // Not reached for a named Type, as the switch returns for each; it gives the function a result
    // on every path.
    return false;
}

}  // namespace engine
