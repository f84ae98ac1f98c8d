// The GOST R 34.11-94 hash (256-bit digest, test parameter S-boxes): start, add bytes, finish.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quor {

class GostHash {
public:
    using Digest = std::array<uint8_t, 32>;

    GostHash() { start(); }
    void start();
    void add(const void* data, size_t size);
    // The digest of everything added since start; the hash must be started again before further use.
    Digest finish();

private:
    using Block = std::array<uint8_t, 32>;
    void step(const Block& message);
    void compress(Block& hash, const Block& message) const;

    Block m_hash{};
    Block m_sum{};
    uint64_t m_bytes = 0;
    Block m_pending{};
    size_t m_pendingSize = 0;
};

} // namespace quor
