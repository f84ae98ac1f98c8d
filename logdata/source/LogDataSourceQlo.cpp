#include "logdata/source/LogDataSourceQlo.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "logdata/channels/BuiltinChannels.h"
#include "logdata/channels/Var.h"
#include "logdata/source/LapBuilder.h"

namespace zel {

namespace {

constexpr uint8_t kLapMarkerKind = 32;
constexpr uint32_t kLapMarkerId = 255;
// Values move from a stream in runs of this many records, one virtual call per run.
constexpr uint32_t kRunLength = 64;

int64_t saturatingMultiply(int64_t value, int64_t factor)
{
    int64_t result;
    if (!__builtin_mul_overflow(value, factor, &result))
        return result;
    return (value < 0) != (factor < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

// The type a typed sample is tagged with: the caller's expected type when it is a sample type code, else the
// stream's own value type.
uint8_t sampleType(uint32_t expected, const QloReaderStream& stream)
{
    const uint32_t size = expected & quorcom::Var::SizeMask;
    if (expected <= 0xFF && size >= 1 && size <= 8)
        return static_cast<uint8_t>(expected);
    return static_cast<uint8_t>(stream.header().valueType());
}

} // namespace

LogDataSourceQlo::LogDataSourceQlo(LogDataSourceHost* host) : LogDataSource(host)
{
}

LogDataSourceQlo::~LogDataSourceQlo() = default;

quor::String LogDataSourceQlo::notes()
{
    quor::RwMutex::ReadGuard guard(lock());
    return m_reader.notes();
}

quor::String LogDataSourceQlo::metaNotes()
{
    quor::RwMutex::ReadGuard guard(lock());
    return m_reader.metaNotes();
}

void LogDataSourceQlo::setNotes(const quor::String& text)
{
    quor::RwMutex::WriteGuard guard(lock());
    m_reader.setNotes(text);
}

void LogDataSourceQlo::setMetaNotes(const quor::String& xml)
{
    quor::RwMutex::WriteGuard guard(lock());
    m_reader.setMetaNotes(xml);
}

void LogDataSourceQlo::setLoggerVersion(const quor::String& text)
{
    quor::RwMutex::WriteGuard guard(lock());
    m_reader.setLoggerVersion(text);
}

void LogDataSourceQlo::setLoggerSerial(const quor::String& text)
{
    quor::RwMutex::WriteGuard guard(lock());
    m_reader.setLoggerSerial(text);
}

bool LogDataSourceQlo::save(quor::String* error, const quor::String&)
{
    if (error)
        *error = quor::translate(L"Cannot save QLO files yet.");
    return false;
}

void LogDataSourceQlo::storeChannelInfo(const LogChannelInfoPtr&)
{
}

LogDataSourceQlo::StreamAccess LogDataSourceQlo::streamFor(uint64_t channelIndex) const
{
    if (!m_loaded || channelIndex >= m_reader.channelCount())
        return {};
    const size_t index = m_reader.streamIndexForChannel(static_cast<size_t>(channelIndex));
    if (index >= m_streamLocks.size())
        return {};
    return {&m_reader.stream(index), m_streamLocks[index].get()};
}

LogDataSourceQlo::StreamAccess LogDataSourceQlo::streamFor(const LogChannel& channel) const
{
    if (const auto* recorded = dynamic_cast<const LogDataChannel*>(&channel))
        return streamFor(recorded->channelIndex());
    return {};
}

uint64_t LogDataSourceQlo::readSamples(uint64_t channelIndex, SampleRequest& request, uint64_t& nextIndex)
{
    quor::RwMutex::ReadGuard guard(lock());
    const StreamAccess access = streamFor(channelIndex);
    if (!access.stream)
        return 0;
    const std::lock_guard<std::mutex> streamGuard(*access.lock);
    QloReaderStream* stream = access.stream;

    // Every output that has room takes part; the count is bounded by the smallest of them.
    const bool typed = request.samples && request.samplesCapacity > 0;
    const bool raw =
        request.raw && request.rawSize >= 1 && request.rawSize <= 8 && request.rawLength >= request.rawSize;
    const bool timed = request.times && request.timesCapacity > 0;
    uint64_t want = request.maxCount;
    if (typed)
        want = std::min<uint64_t>(want, request.samplesCapacity);
    if (raw)
        want = std::min<uint64_t>(want, request.rawLength / request.rawSize);
    if (timed)
        want = std::min<uint64_t>(want, request.timesCapacity);
    if (!typed && !raw && !timed)
        want = 0;

    const uint64_t recordSize = stream->recordSize();
    uint64_t offset;
    if (want == 0 || __builtin_mul_overflow(request.start, recordSize, &offset) || !stream->seekBytePosition(offset)) {
        // Nothing to read, or a start at or beyond the end of the data: the stream is not moved, so no sample of
        // another position can be delivered.
        nextIndex = request.start;
        return 0;
    }

    const uint8_t type = sampleType(request.expectedType, *stream);
    const uint32_t rawSize = request.rawSize;
    uint64_t values[kRunLength];
    uint64_t done = 0;
    while (done < want) {
        const uint32_t chunk = static_cast<uint32_t>(std::min<uint64_t>(kRunLength, want - done));
        int64_t* times = timed ? request.times + done : nullptr;
        const uint32_t n = stream->readValues64(values, times, chunk);
        if (typed) {
            TypedSample* out = request.samples + done;
            for (uint32_t k = 0; k < n; ++k) {
                out[k].type = type;
                std::memcpy(out[k].bytes, &values[k], sizeof values[k]);
            }
        }
        if (raw) {
            // Elements keep the low-order bytes of each value (little-endian), as the stream's narrow reads do.
            uint8_t* out = request.raw + done * rawSize;
            for (uint32_t k = 0; k < n; ++k)
                std::memcpy(out + static_cast<size_t>(k) * rawSize, &values[k], rawSize);
        }
        if (times) {
            // Microseconds to nanoseconds; the check rarely fails, so it costs a compare per time.
            constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 1000;
            for (uint32_t k = 0; k < n; ++k)
                times[k] =
                    times[k] <= kLimit && times[k] >= -kLimit ? times[k] * 1000 : saturatingMultiply(times[k], 1000);
        }
        done += n;
        if (n < chunk)
            break;
    }
    nextIndex = stream->position() / recordSize;
    return done;
}

bool LogDataSourceQlo::indexAtTime(uint64_t channelIndex, int64_t time, uint64_t& index)
{
    quor::RwMutex::ReadGuard guard(lock());
    const StreamAccess access = streamFor(channelIndex);
    if (!access.stream)
        return false;
    const std::lock_guard<std::mutex> streamGuard(*access.lock);
    QloReaderStream* stream = access.stream;
    if (time < 0)
        time = 0;
    const uint64_t tick = stream->tickLengthMicros();
    if (stream->isFixedRate() && tick != 0) {
        // A tick too long to express in nanoseconds is longer than any time.
        const uint64_t tickNanos = tick <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) / 1000
                                       ? tick * 1000
                                       : std::numeric_limits<uint64_t>::max();
        index = static_cast<uint64_t>(time) / tickNanos;
        return true;
    }
    // Irregular channels (and fixed-rate ones whose tick is below a microsecond) seek by tick; a block whose data
    // is missing passes on to the next one, and past the last record the index is the sample count.
    stream->seekTimeMicros(static_cast<uint64_t>(time / 1000));
    index = stream->advance() ? stream->position() / stream->recordSize() : stream->header().sampleCount();
    return true;
}

int64_t LogDataSourceQlo::timeAtIndex(uint64_t channelIndex, uint64_t index)
{
    quor::RwMutex::ReadGuard guard(lock());
    const StreamAccess access = streamFor(channelIndex);
    if (!access.stream)
        return 0;
    const std::lock_guard<std::mutex> streamGuard(*access.lock);
    QloReaderStream* stream = access.stream;
    const uint64_t tick = stream->tickLengthMicros();
    if (stream->isFixedRate() && tick != 0) {
        uint64_t micros;
        if (__builtin_mul_overflow(index, tick, &micros) ||
            micros > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return std::numeric_limits<int64_t>::max();
        return saturatingMultiply(static_cast<int64_t>(micros), 1000);
    }
    uint64_t offset;
    int64_t micros = 0;
    if (__builtin_mul_overflow(index, uint64_t{stream->recordSize()}, &offset) || !stream->seekBytePosition(offset) ||
        !stream->nextTime(micros))
        return 0;
    return saturatingMultiply(micros, 1000);
}

bool LogDataSourceQlo::channelExtent(const LogChannel&, int64_t*, int64_t*)
{
    return false;
}

void LogDataSourceQlo::channelDuration(int64_t& time, const LogChannel& channel)
{
    quor::RwMutex::ReadGuard guard(lock());
    time = 0;
    const StreamAccess access = streamFor(channel);
    if (!access.stream)
        return;
    const std::lock_guard<std::mutex> streamGuard(*access.lock);
    time = saturatingMultiply(access.stream->endTimeMicros(), 1000);
}

bool LogDataSourceQlo::copyToDocument(void*)
{
    return false;
}

void* LogDataSourceQlo::createSetup()
{
    return nullptr;
}

bool LogDataSourceQlo::exportLog(const quor::String&, const std::vector<quor::String>&)
{
    return false;
}

quor::String LogDataSourceQlo::sourceName()
{
    return L".qlo";
}

void LogDataSourceQlo::fileInfo(LogFileInfoRecord& record)
{
    record.channelCount = m_reader.channelCount();
    record.endTime = saturatingMultiply(m_reader.duration(), 1000);
    record.lapMarkerKind = m_lapMarkerKind;
}

void LogDataSourceQlo::channelInfoAt(LogChannelInfoPtr& info, uint64_t index)
{
    info = index < m_reader.channelCount() ? m_reader.channelInfo(static_cast<size_t>(index))->clone() : nullptr;
}

void LogDataSourceQlo::storedMathsAt(LogChannelInfoPtr& info, uint64_t)
{
    info = nullptr;
}

bool LogDataSourceQlo::openImpl(const quor::String& fileName, quor::String*, ChannelsStateImpl& state)
{
    m_loaded = false;
    deactivateForLoad();
    const bool opened = m_reader.open(fileName);

    m_lapMarkerKind = kLapMarkerKind;
    m_savedLapMarkerKind = kLapMarkerKind;

    // The file's markers: stored type t is marker id t - 1, and the default type 0 is the lap marker.
    LogDataMarkerInfoPtr markers(new LogDataMarkerInfo);
    for (const QloMarker& stored : m_reader.markers()) {
        const uint32_t id = stored.type == 0 ? kLapMarkerId : stored.type - 1;
        Marker marker(id, saturatingMultiply(stored.timeMillis, 1000000));
        marker.comment = stored.text;
        if (id == kLapMarkerId)
            marker.kind = m_lapMarkerKind;
        markers->markers.push_back(std::move(marker));
    }
    std::stable_sort(markers->markers.begin(), markers->markers.end());
    savedMarkersRef() = markers->markers;
    installMarkerInfo(markers);

    m_streamLocks.clear();
    for (size_t i = 0; i < m_reader.streamCount(); ++i)
        m_streamLocks.push_back(std::make_unique<std::mutex>());
    m_loaded = opened;
    buildChannels(*this, state);
    rebuildIndexes(state);
    LogFileInfoRecord record;
    fileInfo(record);
    installLapInfo(buildLapTable(markers, record, m_lapMarkerKind));
    return opened;
}

void LogDataSourceQlo::closeImpl()
{
    m_loaded = false;
    m_reader.close();
    m_streamLocks.clear();
}

} // namespace zel
