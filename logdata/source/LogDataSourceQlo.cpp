#include "logdata/source/LogDataSourceQlo.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "logdata/channels/BuiltinChannels.h"
#include "logdata/channels/Var.h"
#include "logdata/source/LapBuilder.h"

namespace zel {

namespace {

constexpr uint8_t kQloLapMarkerKind = 32;
constexpr uint32_t kLapMarkerId = 255;
// The most records one call of the stream decodes; requests for more take several.
constexpr uint64_t kMaxRun = 1u << 30;
// Times asked without values are read in runs of this many records.
constexpr uint32_t kTimesRun = 256;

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

    // Typed samples and raw elements are decoded straight from the records, with the times in nanoseconds. A request
    // for both decodes the samples and takes the elements from them.
    const uint8_t type = sampleType(request.expectedType, *stream);
    const uint32_t rawSize = request.rawSize;
    int64_t* times = timed ? request.times : nullptr;
    uint64_t done = 0;
    while (done < want) {
        const auto chunk = static_cast<uint32_t>(std::min<uint64_t>(kMaxRun, want - done));
        int64_t* runTimes = times ? times + done : nullptr;
        uint32_t asked = chunk;
        uint32_t n;
        if (typed) {
            n = stream->readTypedSamples(request.samples + done, type, runTimes, chunk);
            if (raw) {
                // Elements keep the low-order bytes of each value (little-endian), as the stream's narrow reads do.
                const TypedSample* in = request.samples + done;
                uint8_t* out = request.raw + done * rawSize;
                for (uint32_t k = 0; k < n; ++k)
                    std::memcpy(out + static_cast<size_t>(k) * rawSize, in[k].bytes, rawSize);
            }
        } else if (raw) {
            n = stream->readValuesNanos(request.raw + done * rawSize, rawSize, runTimes, chunk);
        } else {
            // Times alone.
            uint64_t values[kTimesRun];
            asked = std::min(chunk, kTimesRun);
            n = stream->readValuesNanos(values, 8, runTimes, asked);
        }
        done += n;
        if (n < asked)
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
    if (stream->isFixedRate()) {
        // The last sample whose time is not after the time, from the exact tick.
        index = stream->nanosToTicks(static_cast<uint64_t>(time));
        return true;
    }
    // Irregular channels seek by tick; a block whose data is missing passes on to the next one, and past the last
    // record the index is the sample count.
    stream->seekTick(stream->nanosToTicks(static_cast<uint64_t>(time)));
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
    if (stream->isFixedRate())
        return stream->ticksToNanos(index);
    uint64_t offset;
    int64_t nanos = 0;
    if (__builtin_mul_overflow(index, uint64_t{stream->recordSize()}, &offset) || !stream->seekBytePosition(offset) ||
        !stream->nextTimeNanos(nanos))
        return 0;
    return nanos;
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
    time = access.stream->endTimeNanos();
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
    record.endTime = m_reader.durationNanos();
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

    m_lapMarkerKind = kQloLapMarkerKind;
    m_savedLapMarkerKind = kQloLapMarkerKind;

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
