#include "logdata/formats/compound/ZelQloReader.h"

#include <algorithm>
#include <numeric>

#include "core/io/WindowedStreamReader.h"
#include "core/objects/ScopeGuard.h"

namespace zel {

namespace {

constexpr char kEcuInfoStream[] = "ecu_info";
constexpr char kNotesStream[] = "notes";
constexpr char kMetaNotesStream[] = "meta_notes";
constexpr char kMarkersStream[] = "markers.qlm";
constexpr char kFormatPattern[] = "*.qcf";
constexpr int64_t kMarkersHeaderSize = 24;

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The rate of a fixed-rate stream whose tick is tickNumerator / tickDenominator seconds (a fraction the header
// accepted: both terms positive and in the signed range), exactly: a whole number of microseconds over a million,
// else the reduced fraction itself (3 ticks per millisecond are 1/3000, a tick of 1/1024 s stays 1/1024). A tick
// shorter than a microsecond gives no rate (kind 0).
QloRate fixedRate(uint64_t tickNumerator, uint64_t tickDenominator, uint64_t tickMicros)
{
    const uint64_t common = std::gcd(tickNumerator, tickDenominator);
    const uint64_t numerator = tickNumerator / common;
    const uint64_t denominator = tickDenominator / common;
    QloRate rate;
    rate.kind = tickMicros == 0 ? 0 : 1;
    if (static_cast<unsigned __int128>(numerator) * 1000000 % denominator == 0 && tickMicros <= INT64_MAX) {
        rate.numerator = static_cast<int64_t>(tickMicros);
        rate.denominator = 1000000;
    } else {
        rate.numerator = static_cast<int64_t>(std::min<uint64_t>(numerator, INT64_MAX));
        rate.denominator = static_cast<int64_t>(std::min<uint64_t>(denominator, INT64_MAX));
    }
    return rate;
}

} // namespace

ZelQloReader::ZelQloReader() = default;

ZelQloReader::~ZelQloReader()
{
    close();
}

bool ZelQloReader::matchesPattern(std::string_view name, std::string_view pattern)
{
    // Iterative wildcard match with one backtrack point: the position after the last '*'.
    size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lowerAscii(pattern[p]) == lowerAscii(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::string ZelQloReader::dataStreamName(std::string_view formatName)
{
    const size_t slash = formatName.find_last_of("\\/");
    std::string_view stem = slash == std::string_view::npos ? formatName : formatName.substr(slash + 1);
    const size_t dot = stem.rfind('.');
    if (dot != std::string_view::npos)
        stem = stem.substr(0, dot);
    std::string name(stem);
    name += ".qcd";
    return name;
}

void ZelQloReader::closeStreams()
{
    // The record streams close their data streams through the container, so they go first.
    m_streams.clear();
    quor::CompoundFile::close();
}

void ZelQloReader::close()
{
    closeStreams();
    m_path.clear();
    m_ecuType.clear();
    m_ecuVersion.clear();
    m_duration = 0;
    m_durationNanos = 0;
    m_streamInfos.clear();
    m_channels.clear();
    m_channelStreams.clear();
}

bool ZelQloReader::open(const quor::String& path)
{
    // An open that fails, by answer or by exception, leaves the reader closed.
    auto closeOnFailure = quor::onScopeExit([this] {
        close();
        m_markers.clear();
    });
    if (!openImpl(path))
        return false;
    closeOnFailure.dismiss();
    return true;
}

bool ZelQloReader::openImpl(const quor::String& path)
{
    closeStreams();
    m_ecuType.clear();
    m_ecuVersion.clear();
    m_notes.clear();
    m_metaNotes.clear();
    m_markers.clear();
    m_duration = 0;
    m_durationNanos = 0;
    m_path = path;
    if (!quor::CompoundFile::open(path))
        return false;

    readEcuInfo();

    // Copied: opening streams must not disturb the walk.
    const std::vector<quor::CompoundFileEntry> entries = this->entries();
    for (const quor::CompoundFileEntry& entry : entries) {
        if (!matchesPattern(entry.name, kFormatPattern))
            continue;
        std::unique_ptr<QloReaderStream> stream =
            createQloReaderStream(*this, static_cast<uint32_t>(m_streams.size()), entry.name);
        if (!stream)
            return false;
        // A channel that indexes no block has no samples to offer.
        if (stream->header().positions().empty())
            continue;
        if (!stream->openData(*this, dataStreamName(entry.name)))
            return false;
        m_streams.push_back(std::move(stream));
    }

    readMarkers();
    readTextStream(kNotesStream, m_notes);
    readTextStream(kMetaNotesStream, m_metaNotes);

    m_duration = 0;
    m_durationNanos = 0;
    for (const auto& stream : m_streams) {
        m_duration = std::max(m_duration, stream->endTimeMicros());
        m_durationNanos = std::max(m_durationNanos, stream->endTimeNanos());
    }

    buildStreamInfos();
    buildChannels();
    return true;
}

void ZelQloReader::readEcuInfo()
{
    quor::CompoundFileStream* stream = openStream(kEcuInfoStream);
    if (!stream)
        return;
    {
        WindowedStreamReader reader(*stream);
        quor::String type, version;
        if (readQloText(reader, stream->length(), type)) {
            m_ecuType = type;
            if (readQloText(reader, stream->length(), version))
                m_ecuVersion = version;
        }
    }
    closeStream(stream);
}

bool ZelQloReader::readTextStream(std::string_view name, quor::String& text)
{
    quor::CompoundFileStream* stream = openStream(name);
    if (!stream)
        return false;
    bool ok;
    {
        WindowedStreamReader reader(*stream);
        quor::String read;
        ok = readQloText(reader, stream->length(), read);
        if (ok)
            text = read;
    }
    closeStream(stream);
    return ok;
}

void ZelQloReader::readMarkers()
{
    m_markers.clear();
    quor::CompoundFileStream* stream = openStream(kMarkersStream);
    if (!stream)
        return;
    {
        const int64_t length = stream->length();
        WindowedStreamReader reader(*stream);
        if (length >= kMarkersHeaderSize)
            reader.setPosition(kMarkersHeaderSize);
        uint8_t version[4];
        if (reader.read(version, sizeof version) && version[0] == 0 && version[1] == 0 && version[2] == 0 &&
            version[3] == 0) {
            while (reader.position() < length) {
                uint8_t fixed[16];
                QloMarker marker;
                if (!reader.read(fixed, sizeof fixed))
                    break;
                uint64_t time = 0;
                for (int i = 7; i >= 0; --i)
                    time = time << 8 | fixed[i];
                marker.timeMillis = static_cast<int64_t>(time);
                marker.type = static_cast<uint32_t>(fixed[8] | fixed[9] << 8 | fixed[10] << 16) |
                              static_cast<uint32_t>(fixed[11]) << 24;
                marker.second = static_cast<uint32_t>(fixed[12] | fixed[13] << 8 | fixed[14] << 16) |
                                static_cast<uint32_t>(fixed[15]) << 24;
                if (!readQloText(reader, length, marker.text))
                    break;
                m_markers.push_back(std::move(marker));
            }
        }
    }
    closeStream(stream);
}

void ZelQloReader::buildStreamInfos()
{
    m_streamInfos.clear();
    m_streamInfos.reserve(m_streams.size());
    for (size_t i = 0; i < m_streams.size(); ++i) {
        const QloReaderStream& stream = *m_streams[i];
        const QloChannelHeader& header = stream.header();
        QloStreamInfo info;
        info.streamIndex = static_cast<uint32_t>(i);
        info.rawType = header.valueType();
        info.rawSize = header.dataSize();
        info.sampleCount = header.sampleCount();
        info.description = header.description();
        if (stream.isFixedRate())
            info.rate = fixedRate(header.tickNumerator(), header.tickDenominator(), stream.tickLengthMicros());

        info.info = LogChannelInfo::create();
        LogChannelInfo& description = *info.info;
        description.setSourceIndex(static_cast<int32_t>(i));
        description.setRawType(info.rawType);
        description.setSampleCount(static_cast<int64_t>(std::min<uint64_t>(info.sampleCount, INT64_MAX)));
        info.descriptionRead = readChannelDescriptionXml(info.description, info.info, &info.source);
        // The outputs take the count when they attach; set again so that every output has it whatever the XML did.
        description.setSampleCount(static_cast<int64_t>(std::min<uint64_t>(info.sampleCount, INT64_MAX)));
        description.setRate(LogRate{info.rate.kind, info.rate.numerator, info.rate.denominator});
        m_streamInfos.push_back(std::move(info));
    }
}

void ZelQloReader::buildChannels()
{
    m_channels.clear();
    m_channelStreams.clear();
    for (size_t s = 0; s < m_streamInfos.size(); ++s) {
        const LogChannelInfo& stream = *m_streamInfos[s].info;
        for (const LogChannelInfoPtr& output : stream.derived()) {
            output->inheritRawFormat(stream);
            if (stream.rate().kind == LogRate::Periodic && output->rate().kind != LogRate::Periodic)
                output->setRate(stream.rate());
            // Every output derives from its stream description, so its root is that description; the lookup
            // falls back to the stream that listed it should the chain say otherwise.
            size_t streamIndex = s;
            if (const LogChannelInfoPtr root = output->root()) {
                const int32_t index = root->sourceIndex();
                if (index >= 0 && static_cast<size_t>(index) < m_streams.size())
                    streamIndex = static_cast<size_t>(index);
            }
            m_channels.push_back(output);
            m_channelStreams.push_back(streamIndex);
        }
    }
}

} // namespace zel
