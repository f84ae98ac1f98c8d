#pragma once

#include <cstdint>

#include "core/diag/Exception.h"

namespace zel {

// The failure of the maths compiler and machine: a message text and, when the failure belongs to a stretch of the
// script, its UTF-8 byte position and length (position -1 when there is none).
class MathVMException : public quor::Exception {
public:
    explicit MathVMException(const quor::String& message, int32_t position = -1, int32_t length = 0)
        : quor::Exception(message), m_position(position), m_length(length)
    {
    }

    int32_t position() const { return m_position; }
    int32_t length() const { return m_length; }

private:
    int32_t m_position;
    int32_t m_length;
};

} // namespace zel
