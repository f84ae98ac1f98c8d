#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/io/CompoundFile.h"
#include "core/text/String.h"
#include "logdata/channels/ChannelDescriptionXml.h"
#include "logdata/channels/LogChannelInfo.h"
#include "logdata/formats/compound/QloReaderStream.h"

namespace zel {

// One marker of a compound log file as stored: time in milliseconds, type number (0 = default type), second number
// and text.
struct QloMarker {
    int64_t timeMillis = 0;
    uint32_t type = 0;
    uint32_t second = 0;
    quor::String text;
};

// Sampling of a channel stream as the log rate of its description: kind 1 fixed (numerator / denominator seconds,
// the tick exactly: whole microseconds over 1000000, else the tick's reduced fraction), 0 off (a fixed rate whose
// tick is shorter than a microsecond), 255 variable (1/1).
struct QloRate {
    uint8_t kind = 255;
    int64_t numerator = 1;
    int64_t denominator = 1;
};

// What the reader knows of one channel stream, in stream order: the format's fields, the XML channel description
// text, and the stream description built from them (its derived descriptions, one per output, are the channels).
struct QloStreamInfo {
    uint32_t streamIndex = 0;
    uint32_t rawType = 0;     // value type code of the records
    uint32_t rawSize = 0;     // bytes of one value
    uint64_t sampleCount = 0; // records in the data stream
    QloRate rate;
    quor::String description;
    // The stream description: stream index in its source index, raw type and size, sample count, rate, and what
    // the XML description sets.
    LogChannelInfoPtr info;
    // Where the ECU keeps the value, as the XML description says.
    ChannelDescriptionSource source;
    // False when the description text is not a readable XML channel description; the stream then has no outputs
    // and gives no channel.
    bool descriptionRead = false;
};

// Reader of a compound log file of the data loggers: opens the container, reads the ECU identity, notes and
// markers, and creates one record stream per channel (format stream "*.qcf" with its ".qcd" data stream).
class ZelQloReader : public quor::CompoundFile {
public:
    ZelQloReader();
    ~ZelQloReader() override;

    // Opens the file; false (reader left closed) when the container cannot be opened or a channel's streams
    // cannot be read. Unsupported channel formats ("QLO version not supported ...", "Invalid offset size", ...)
    // are thrown as quor::Exception, also leaving the reader closed.
    bool open(const quor::String& path);
    // Releases the record streams and the container and forgets what was read.
    void close();

    const quor::String& path() const { return m_path; }

    // The channel streams in stream order; stream i holds the samples of every channel whose root description
    // carries stream index i.
    size_t streamCount() const { return m_streams.size(); }
    QloReaderStream& stream(size_t index) const { return *m_streams.at(index); }
    const std::vector<QloStreamInfo>& streamInfos() const { return m_streamInfos; }

    // The channels of the log: the outputs of every stream description, stream by stream, output by output.
    size_t channelCount() const { return m_channels.size(); }
    const LogChannelInfoPtr& channelInfo(size_t index) const { return m_channels.at(index); }
    // The record stream that holds the samples of a channel: that of its root description's stream index. The
    // index must be below channelCount().
    QloReaderStream& streamForChannel(size_t index) const { return *m_streams[m_channelStreams.at(index)]; }
    size_t streamIndexForChannel(size_t index) const { return m_channelStreams.at(index); }

    // The log's duration in microseconds (nanoseconds): the largest end time of its streams.
    int64_t duration() const { return m_duration; }
    int64_t durationNanos() const { return m_durationNanos; }

    const quor::String& notes() const { return m_notes; }
    void setNotes(const quor::String& notes) { m_notes = notes; }
    const quor::String& metaNotes() const { return m_metaNotes; }
    void setMetaNotes(const quor::String& notes) { m_metaNotes = notes; }
    const quor::String& ecuType() const { return m_ecuType; }
    const quor::String& ecuVersion() const { return m_ecuVersion; }
    const quor::String& loggerVersion() const { return m_loggerVersion; }
    void setLoggerVersion(const quor::String& version) { m_loggerVersion = version; }
    const quor::String& loggerSerial() const { return m_loggerSerial; }
    void setLoggerSerial(const quor::String& serial) { m_loggerSerial = serial; }
    const std::vector<QloMarker>& markers() const { return m_markers; }

    // Whether a stream name matches a wildcard pattern, ignoring the case of ASCII letters ('*' any run, '?' any one).
    static bool matchesPattern(std::string_view name, std::string_view pattern);
    // The data stream name of a format stream: its stem (after the last slash or backslash, before the last full
    // stop) followed by ".qcd".
    static std::string dataStreamName(std::string_view formatName);

private:
    bool openImpl(const quor::String& path);
    void closeStreams();
    void readEcuInfo();
    // Reads one text from a whole stream; false when the stream is missing or the text cannot be read.
    bool readTextStream(std::string_view name, quor::String& text);
    void readMarkers();
    void buildStreamInfos();
    void buildChannels();

    quor::String m_path;
    std::vector<std::unique_ptr<QloReaderStream>> m_streams;
    std::vector<QloMarker> m_markers;
    quor::String m_notes;
    quor::String m_metaNotes;
    quor::String m_ecuType;
    quor::String m_ecuVersion;
    quor::String m_loggerVersion;
    quor::String m_loggerSerial;
    int64_t m_duration = 0;
    int64_t m_durationNanos = 0;
    std::vector<QloStreamInfo> m_streamInfos;
    std::vector<LogChannelInfoPtr> m_channels;
    // Stream index of each channel, resolved once through its root description.
    std::vector<size_t> m_channelStreams;
};

} // namespace zel
