#include "core/io/Stream.h"

#include <algorithm>

namespace quor {

TStream::~TStream() = default;

void TStream::flush()
{
}

bool TStream::isOpen() const
{
    return true;
}

void TStream::close()
{
}

std::unique_ptr<TStream> TStream::clone() const
{
    throw Exception(translate(L"Stream clone not implemented"));
}

void TStream::copyFrom(TStream& source, uint64_t count)
{
    constexpr uint64_t bufferSize = 8192;
    uint8_t buffer[bufferSize];
    while (count > 0) {
        const uint64_t chunk = std::min(count, bufferSize);
        source.read(buffer, chunk);
        write(buffer, chunk);
        count -= chunk;
    }
}

void TStream::readString(std::string& out, uint32_t count)
{
    const int64_t pos = position();
    const int64_t length = size();
    if (pos > length || static_cast<uint64_t>(length - pos) < count)
        throw EReadError(L"Failed to read from stream: End of stream", StreamErrorEndOfData);
    out.resize(count);
    if (count > 0)
        read(out.data(), count);
}

} // namespace quor
