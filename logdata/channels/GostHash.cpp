#include "logdata/channels/GostHash.h"

#include <cstring>

namespace quor {

namespace {

// Values are 32-byte arrays, byte 0 the least significant.
using Block = std::array<uint8_t, 32>;

// The S-boxes of the standard's test parameter set, row i for the nibble i (0 = least significant).
constexpr uint8_t kSBox[8][16] = {
    {4, 10, 9, 2, 13, 8, 0, 14, 6, 11, 1, 12, 7, 15, 5, 3}, {14, 11, 4, 12, 6, 13, 15, 10, 2, 3, 8, 1, 0, 7, 5, 9},
    {5, 8, 1, 13, 10, 3, 4, 2, 14, 15, 12, 7, 6, 0, 9, 11}, {7, 13, 10, 1, 0, 8, 9, 15, 14, 4, 6, 12, 11, 2, 5, 3},
    {6, 12, 7, 1, 5, 15, 13, 8, 4, 10, 9, 14, 0, 3, 11, 2}, {4, 11, 10, 0, 7, 2, 1, 13, 3, 6, 8, 5, 9, 12, 15, 14},
    {13, 11, 4, 1, 3, 15, 5, 9, 0, 10, 14, 7, 6, 8, 2, 12}, {1, 15, 13, 0, 5, 7, 10, 4, 9, 2, 3, 14, 6, 11, 8, 12},
};

uint32_t load32(const uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}

void store32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t roundFunction(uint32_t x)
{
    uint32_t y = 0;
    for (int i = 0; i < 8; ++i)
        y |= uint32_t(kSBox[i][(x >> (4 * i)) & 0xF]) << (4 * i);
    return (y << 11) | (y >> 21);
}

// GOST 28147-89 encryption of one 8-byte block with a 32-byte key.
void encrypt(const uint8_t* key, const uint8_t* in, uint8_t* out)
{
    uint32_t k[8];
    for (int i = 0; i < 8; ++i)
        k[i] = load32(key + 4 * i);
    uint32_t n1 = load32(in);
    uint32_t n2 = load32(in + 4);
    for (int round = 0; round < 32; ++round) {
        const uint32_t subkey = round < 24 ? k[round % 8] : k[7 - (round % 8)];
        const uint32_t t = n2 ^ roundFunction(n1 + subkey);
        n2 = n1;
        n1 = t;
    }
    // The last round does not swap the halves.
    store32(out, n2);
    store32(out + 4, n1);
}

// A: (y1 ^ y2) || y4 || y3 || y2 over 64-bit words, y1 the lowest.
Block transformA(const Block& y)
{
    Block r;
    std::memcpy(&r[0], &y[8], 24);
    for (int i = 0; i < 8; ++i)
        r[24 + i] = y[i] ^ y[8 + i];
    return r;
}

// P: byte i + 4k of the result is byte 8i + k of the input.
Block transformP(const Block& y)
{
    Block r;
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 8; ++k)
            r[i + 4 * k] = y[8 * i + k];
    return r;
}

// psi: shifts the sixteen 16-bit words down by one and puts y1^y2^y3^y4^y13^y16 on top.
void psi(Block& y)
{
    uint16_t w[16];
    for (int i = 0; i < 16; ++i)
        w[i] = static_cast<uint16_t>(y[2 * i] | (y[2 * i + 1] << 8));
    const uint16_t top = w[0] ^ w[1] ^ w[2] ^ w[3] ^ w[12] ^ w[15];
    for (int i = 0; i < 15; ++i)
        w[i] = w[i + 1];
    w[15] = top;
    for (int i = 0; i < 16; ++i) {
        y[2 * i] = static_cast<uint8_t>(w[i]);
        y[2 * i + 1] = static_cast<uint8_t>(w[i] >> 8);
    }
}

Block xorBlocks(const Block& a, const Block& b)
{
    Block r;
    for (int i = 0; i < 32; ++i)
        r[i] = a[i] ^ b[i];
    return r;
}

void addBlocks(Block& sum, const Block& value)
{
    unsigned carry = 0;
    for (int i = 0; i < 32; ++i) {
        carry += sum[i] + value[i];
        sum[i] = static_cast<uint8_t>(carry);
        carry >>= 8;
    }
}

Block constantC3()
{
    // 0xff00ffff000000ffff0000ff00ffff0000ff00ff00ff00ffff00ff00ff00ff00, least significant byte first.
    static const uint8_t bigEndian[32] = {0xff, 0x00, 0xff, 0xff, 0x00, 0x00, 0x00, 0xff, 0xff, 0x00, 0x00,
                                          0xff, 0x00, 0xff, 0xff, 0x00, 0x00, 0xff, 0x00, 0xff, 0x00, 0xff,
                                          0x00, 0xff, 0xff, 0x00, 0xff, 0x00, 0xff, 0x00, 0xff, 0x00};
    Block c;
    for (int i = 0; i < 32; ++i)
        c[i] = bigEndian[31 - i];
    return c;
}

} // namespace

void GostHash::start()
{
    m_hash.fill(0);
    m_sum.fill(0);
    m_bytes = 0;
    m_pendingSize = 0;
}

void GostHash::compress(Block& hash, const Block& message) const
{
    static const Block c3 = constantC3();
    Block keys[4];
    Block u = hash;
    Block v = message;
    keys[0] = transformP(xorBlocks(u, v));
    for (int j = 1; j < 4; ++j) {
        u = transformA(u);
        if (j == 2)
            u = xorBlocks(u, c3);
        v = transformA(transformA(v));
        keys[j] = transformP(xorBlocks(u, v));
    }
    Block s;
    for (int i = 0; i < 4; ++i)
        encrypt(keys[i].data(), &hash[8 * i], &s[8 * i]);

    for (int i = 0; i < 12; ++i)
        psi(s);
    s = xorBlocks(s, message);
    psi(s);
    s = xorBlocks(s, hash);
    for (int i = 0; i < 61; ++i)
        psi(s);
    hash = s;
}

void GostHash::step(const Block& message)
{
    compress(m_hash, message);
    addBlocks(m_sum, message);
}

void GostHash::add(const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    m_bytes += size;
    while (size > 0) {
        const size_t take = std::min(size, 32 - m_pendingSize);
        std::memcpy(&m_pending[m_pendingSize], p, take);
        m_pendingSize += take;
        p += take;
        size -= take;
        if (m_pendingSize == 32) {
            step(m_pending);
            m_pendingSize = 0;
        }
    }
}

GostHash::Digest GostHash::finish()
{
    if (m_pendingSize > 0) {
        std::memset(&m_pending[m_pendingSize], 0, 32 - m_pendingSize);
        step(m_pending);
        m_pendingSize = 0;
    }
    Block length{};
    const uint64_t bits = m_bytes * 8;
    for (int i = 0; i < 8; ++i)
        length[i] = static_cast<uint8_t>(bits >> (8 * i));
    // The bit count above 2^64 (messages of 2^61 bytes and more) is not kept.
    compress(m_hash, length);
    compress(m_hash, m_sum);
    return m_hash;
}

} // namespace quor
