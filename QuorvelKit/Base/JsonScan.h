#pragma once
// A validating JSON reader that builds no document: the text is checked once
// (the same grammar nlohmann/json accepts, UTF-8 and number ranges included)
// and values are then found by walking the bytes. The log readers use it on
// every line that passes their byte tests, where building a tree of nodes
// per line would cost more than the rest of the scan.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace QuorvelKit::JsonScan {

enum class Type : std::uint8_t { missing, null, boolean, number, string, object, array };

// An integer read from a JSON number: its value with any fraction cut off
// towards zero, or why there is none.
struct IntegerRead {
    enum class Status : std::uint8_t { ok, notNumber, outOfRange };
    Status status = Status::notNumber;
    std::int64_t value = 0;
};

// One value of a validated text: its type and its raw bytes (a string's
// bytes include its quotes). A missing value has empty bytes.
class Value {
public:
    Value() = default;
    Value(Type type, std::string_view raw) : type_(type), raw_(raw) {}

    Type type() const { return type_; }
    std::string_view raw() const { return raw_; }
    bool exists() const { return type_ != Type::missing; }
    bool isObject() const { return type_ == Type::object; }
    bool isArray() const { return type_ == Type::array; }
    bool isString() const { return type_ == Type::string; }
    bool isNumber() const { return type_ == Type::number; }

    // The member `name` of an object (the last one when a name repeats, as
    // a decoder that builds a map keeps it); missing otherwise.
    Value operator[](std::string_view name) const;
    // Calls fn(Value) for each element of an array, in order.
    template <class Fn> void forEachElement(Fn&& fn) const;
    // Calls fn(name, Value) for each member of an object, in order; a name
    // with escapes is passed decoded.
    template <class Fn> void forEachMember(Fn&& fn) const;
    // A string's decoded text; none for any other type.
    std::optional<std::string> text() const;
    // A string's text without copying when it holds no escape; none for
    // other types and for strings with escapes.
    std::optional<std::string_view> plainText() const;
    // A number as an integer (see IntegerRead); notNumber for other types.
    IntegerRead integer() const;
    // The boolean value; none for other types.
    std::optional<bool> boolean() const;

    // Internals of forEachElement.
    std::size_t firstElement() const;
    std::size_t nextElement(std::size_t after, Value& out) const;
    std::size_t nextMember(std::size_t after, std::string_view& name, std::string& scratch, Value& out) const;

private:
    Type type_ = Type::missing;
    std::string_view raw_;
};

// Checks that `text` is exactly one JSON value (white space around it and a
// leading byte-order mark allowed) and returns it; missing when it is not.
Value parse(std::string_view text);

// The integer rule on a raw number token (must be a valid JSON number).
IntegerRead integerOfNumber(std::string_view token);

// Decodes the inside of a valid JSON string (without its quotes).
std::string decodeString(std::string_view inside);

template <class Fn> void Value::forEachElement(Fn&& fn) const {
    if (type_ != Type::array) return;
    std::size_t at = firstElement();
    Value element;
    while ((at = nextElement(at, element)) != std::string_view::npos)
        fn(element);
}

template <class Fn> void Value::forEachMember(Fn&& fn) const {
    if (type_ != Type::object) return;
    std::size_t at = 1;
    std::string scratch;
    std::string_view name;
    Value member;
    while ((at = nextMember(at, name, scratch, member)) != std::string_view::npos)
        fn(name, member);
}

} // namespace QuorvelKit::JsonScan
