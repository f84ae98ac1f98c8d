#pragma once

#include <stdexcept>

namespace quor {

// Base of the failures of JSON value access and writing.
class JsonException : public std::runtime_error {
public:
    explicit JsonException(const char* text) : std::runtime_error(text) {}
};

// A JSON value read as an object or an array that is not one.
class JsonInvalidType : public JsonException {
public:
    JsonInvalidType() : JsonException("JsonInvalidType") {}
};

// The JSON text writer met a value of a kind it does not know.
class JsonUnhandledType : public JsonException {
public:
    JsonUnhandledType() : JsonException("JsonUnhandledType") {}
};

} // namespace quor
