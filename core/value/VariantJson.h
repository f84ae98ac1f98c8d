#pragma once

#include <string>

#include "core/value/Variant.h"

// The JSON text form of Variants: how lists and maps travel through text-only stores (the settings file, grid
// column layouts).

namespace quor {

// The JSON text of one value, without white space: Invalid and Null give null; Bool true/false; Int, UInt, UIntHex
// and finite reals a number; 64-bit integers, colours, texts and bytes their text form as a JSON string; maps an
// object in key order; lists an array. A value without a JSON form (references, icons, pointers, a real that is not
// finite), also inside a container, gives the empty text and clears ok.
String variantToJson(const Variant& value, bool* ok = nullptr);

// Reads one JSON value (RFC 8259, plus "//" and "/* */" comments between tokens and keys without quotes made of
// ASCII letters, digits and "_"; at most 64 nested arrays and objects). Objects become Maps, arrays Lists, strings
// Strings, null Invalid, true/false Bool; numbers with ".", "e" or "E" Double, negative integers Int (Int64 when
// they do not fit), other integers UInt64. A wide text is read as its UTF-8 form. Never throws for bad text:
// ok is cleared and the result is Invalid.
Variant variantFromJson(const String& text, bool* ok = nullptr);
Variant variantFromJson(const std::string& utf8, bool* ok = nullptr);

// The same, accepting only a list (a map) at the root: out is emptied first and receives the result on success.
void variantFromJson(const String& text, VariantList& out, bool* ok = nullptr);
void variantFromJson(const std::string& utf8, VariantList& out, bool* ok = nullptr);
void variantFromJson(const String& text, VariantMap& out, bool* ok = nullptr);
void variantFromJson(const std::string& utf8, VariantMap& out, bool* ok = nullptr);

} // namespace quor
