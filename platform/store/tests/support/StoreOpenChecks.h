// The properties every input of the data-store reader must keep, checked by the fuzz target on each input and by a
// test on every input the fuzzer ever found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ox5test {

// Opens the bytes every way the library offers and checks what it answers; the text of the first broken property,
// or an empty text.
std::string checkStoreInput(const uint8_t* data, size_t size);

} // namespace ox5test
