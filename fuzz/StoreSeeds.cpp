// Writes the seed corpus of the data-store reader's fuzz target: a handful of documents built through the OX5_* calls
// (nested items, a value of every storage class, data blocks, a reference record, a protected save) and hand-made
// variants of the serialised form (no trailer, long length field), one file each in the folder given.
#include "platform/store/Ox5.h"
#include "platform/store/tests/support/StoreDoc.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

bool s_failed = false;

void expect(bool condition, const std::string& what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_store_seeds: %s\n", what.c_str());
        s_failed = true;
    }
}

// A document whose every change is checked: a seed that could not be built as meant is reported.
class Doc : public ox5test::Doc {
public:
    // Appends one child of tid under parent (the root by default) and answers it.
    OX5_Item* add(uint16_t tid, OX5_Item* parent = nullptr) const
    {
        OX5_Item* child = ox5test::Doc::add(tid, parent);
        expect(child != nullptr, "appendItems " + std::to_string(tid));
        return child;
    }
    void set(OX5_Item* item, uint16_t vid, const void* data, uint32_t size) const
    {
        expect(OX5_setValue(item, vid, data, size) == OX5_OK,
               "setValue " + std::to_string(vid) + ": " + OX5_lastErrorString(session()));
    }
    void text(OX5_Item* item, uint16_t vid, const std::string& text) const
    {
        expect(OX5_setUtf8(item, vid, text.c_str()) == OX5_OK,
               "setUtf8 " + std::to_string(vid) + ": " + OX5_lastErrorString(session()));
    }
    Bytes save(bool protect = false) const
    {
        OX5_Option option{OX5_OPTION_PROTECT, 0, nullptr, protect ? 1u : 0u};
        OX5_Options options{1, 0, &option};
        Bytes image(OX5_saveSize(session(), nullptr));
        OX5_Source target{OX5_SOURCE_MEMORY, 0, image.size(), image.data(), 0, &options};
        expect(OX5_save(session(), &target) == OX5_OK, std::string("save: ") + OX5_lastErrorString(session()));
        return image;
    }
};

Bytes pattern(size_t size, unsigned step)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * step + 1);
    return bytes;
}

// A value of every storage class on the root: fixed widths 1, 2, 3, 4, 5 and 8, short text (plain and UTF-8), long
// text and a small data block with its size value.
void fillEveryClass(const Doc& doc, OX5_Item* item)
{
    uint8_t flag = 1;
    doc.set(item, 1008, &flag, 1);
    uint16_t u16 = 0xBEEF;
    doc.set(item, 1013, &u16, 2);
    doc.text(item, 1028, "ab");
    uint32_t u32 = 0xCAFEF00D;
    doc.set(item, 1018, &u32, 4);
    doc.text(item, 1003, "1.2.3");
    double real = 3.25;
    doc.set(item, 1000, &real, 8);
    doc.text(item, 1002, "plain name");
    doc.text(item, 2005,
             "Gr\xC3\xBC\xC3\x9F"
             "e \xE2\x82\xAC");
    doc.text(item, 1135, std::string(3000, 'n'));
    Bytes block = pattern(5, 3);
    doc.set(item, OX5_VID_DATA, block.data(), static_cast<uint32_t>(block.size()));
}

Bytes emptyDocument()
{
    Doc doc;
    return doc.save();
}

Bytes everyClass()
{
    Doc doc;
    fillEveryClass(doc, doc.root());
    return doc.save();
}

Bytes nested()
{
    Doc doc;
    OX5_Item* a = doc.add(107);
    doc.add(100);
    OX5_Item* b = doc.add(107);
    doc.text(a, 1002, "first");
    doc.text(b, 1002, "second");
    OX5_Item* chain = a;
    for (int depth = 0; depth < 6; ++depth) {
        chain = doc.add(static_cast<uint16_t>(200 + depth), chain);
        uint32_t level = static_cast<uint32_t>(depth);
        doc.set(chain, 10001, &level, 4);
    }
    for (int i = 0; i < 3; ++i)
        doc.add(300, b);
    doc.add(301, b);
    OX5_Item* gone = doc.add(108);
    OX5_detachItem(gone); // detached items are not saved
    return doc.save();
}

Bytes dataBlocks()
{
    Doc doc;
    uint32_t zero = 0;
    doc.set(doc.add(100), 1066, &zero, 4); // a size value without a block
    Bytes big = pattern(5 * 1024, 7);
    OX5_Item* large = doc.add(100);
    doc.text(large, 1002, "large");
    doc.set(large, OX5_VID_DATA, big.data(), static_cast<uint32_t>(big.size()));
    Bytes small = pattern(3, 11);
    OX5_Item* child = doc.add(101, large);
    doc.set(child, OX5_VID_DATA, small.data(), static_cast<uint32_t>(small.size()));
    // Either side of the size from which a streamed open leaves a block in the file.
    for (size_t size : {4095u, 4096u}) {
        Bytes edge = pattern(size, 5);
        doc.set(doc.add(102), OX5_VID_DATA, edge.data(), static_cast<uint32_t>(edge.size()));
    }
    OX5_Item* empty = doc.add(100);
    doc.set(empty, OX5_VID_DATA, &zero, 0);
    return doc.save();
}

Bytes reference()
{
    Doc doc;
    OX5_Item* target = doc.add(120);
    doc.text(target, 1002, "target");
    OX5_Item* user = doc.add(130);
    doc.text(user, 1002, "user");
    expect(OX5_createReference(user, 1, 1002, target) != nullptr,
           std::string("createReference: ") + OX5_lastErrorString(doc.session()));
    return doc.save();
}

Bytes protectedSave()
{
    Doc doc;
    fillEveryClass(doc, doc.add(107));
    Bytes big = pattern(5 * 1024, 13);
    doc.set(doc.add(100), OX5_VID_DATA, big.data(), static_cast<uint32_t>(big.size()));
    return doc.save(true);
}

// The serialised form without its trailer: a bare document, which readers accept unchecked.
Bytes withoutTrailer(Bytes image)
{
    image.resize(image.size() - 32);
    return image;
}

// The root's u32 length replaced by the long form (0xFFFFFFFF and a u64), without trailer.
Bytes longLength(const Bytes& image)
{
    constexpr size_t kSignature = sizeof(OX5_SIGNATURE);
    Bytes bare = withoutTrailer(image);
    Bytes out(bare.begin(), bare.begin() + kSignature);
    uint64_t length = uint32_t(bare[kSignature]) | uint32_t(bare[kSignature + 1]) << 8 |
                      uint32_t(bare[kSignature + 2]) << 16 | uint32_t(bare[kSignature + 3]) << 24;
    for (int i = 0; i < 4; ++i)
        out.push_back(0xFF);
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(length >> (8 * i)));
    out.insert(out.end(), bare.begin() + kSignature + 4, bare.end());
    return out;
}

bool writeFile(const std::string& path, const Bytes& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    std::vector<std::pair<std::string, Bytes>> seeds = {
        {"empty", emptyDocument()},    {"every-class", everyClass()}, {"nested", nested()},
        {"data-blocks", dataBlocks()}, {"reference", reference()},    {"protected", protectedSave()},
    };
    // Mutations of a document with a trailer mostly end at its checksum; bare copies let them reach the items.
    for (size_t i = 0, count = seeds.size(); i < count; ++i)
        seeds.emplace_back(seeds[i].first + "-bare", withoutTrailer(seeds[i].second));
    seeds.emplace_back("long-length", longLength(seeds[2].second));
    for (const auto& [name, bytes] : seeds) {
        std::string path = folder + "/seed-" + name + ".ox5";
        if (!writeFile(path, bytes)) {
            std::fprintf(stderr, "fuzz_store_seeds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    if (s_failed)
        return 1;
    std::printf("%zu seeds written to %s\n", seeds.size(), folder.c_str());
    return 0;
}
