// The data source of compound log files: answers the data-source interface from one compound log file reader,
// whose record streams hold the channels' samples and whose markers become the log's markers.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "logdata/formats/compound/ZelQloReader.h"
#include "logdata/source/LogDataSource.h"

namespace zel {

class LogDataSourceQlo : public LogDataSource {
public:
    explicit LogDataSourceQlo(LogDataSourceHost* host);
    ~LogDataSourceQlo() override;

    bool isStreamed() override { return true; }
    quor::String notes() override;
    quor::String metaNotes() override;
    void setNotes(const quor::String& text) override;
    void setMetaNotes(const quor::String& xml) override;
    void setLoggerVersion(const quor::String& text) override;
    void setLoggerSerial(const quor::String& text) override;
    // Compound log files are never written: false, with "Cannot save QLO files yet." in error when given.
    bool save(quor::String* error, const quor::String& fileName) override;
    // The file carries no maths channels; the description is dropped.
    void storeChannelInfo(const LogChannelInfoPtr& info) override;

    // Sample reads, index and time conversions and channel end times hold the read lock, so that reads of different
    // streams run side by side, and the lock of the channel's record stream, which keeps one read position; opening
    // and closing hold the write lock and so wait for every read.

    // Reads up to request.maxCount samples of channel channelIndex from request.start, times in nanoseconds (each
    // tick's exact time, floored). The values go into request.samples as typed samples tagged with expectedType (the
    // stream's own type when that is no sample type code), and into request.raw as rawSize-byte little-endian
    // elements (1 to 8; other sizes read nothing). Never writes past the capacity of any output. nextIndex is the
    // index after the last sample read. Reads nothing before loading, for an unknown channel or for a start at or
    // beyond the channel's end.
    uint64_t readSamples(uint64_t channelIndex, SampleRequest& request, uint64_t& nextIndex) override;
    // The index of the sample at time (negative times count as 0): for fixed-rate channels the last tick whose time
    // is not after it, else the sample at the time or the last one before it. False before loading or for an
    // unknown channel.
    bool indexAtTime(uint64_t channelIndex, int64_t time, uint64_t& index) override;
    // The time of a sample in nanoseconds; 0 before loading, for an unknown channel or an index beyond the data.
    int64_t timeAtIndex(uint64_t channelIndex, uint64_t index) override;
    bool channelExtent(const LogChannel& channel, int64_t* first, int64_t* last) override;
    // The end time of the channel's stream in nanoseconds; 0 before loading.
    void channelDuration(int64_t& time, const LogChannel& channel) override;
    // Converting a compound log into the own log document is not available: false, null.
    bool copyToDocument(void* document) override;
    void* createSetup() override;
    bool exportLog(const quor::String& target, const std::vector<quor::String>& channels) override;
    // ".qlo"
    quor::String sourceName() override;

    void fileInfo(LogFileInfoRecord& record) override;
    // A full copy of the reader's channel description at index; null beyond the channel count.
    void channelInfoAt(LogChannelInfoPtr& info, uint64_t index) override;
    void storedMathsAt(LogChannelInfoPtr& info, uint64_t index) override;

    // The reader, for inspection; its streams may only be used under the write lock.
    const ZelQloReader& reader() const { return m_reader; }

protected:
    // Opens the file with the reader, takes its markers over (type 0 becomes the lap marker id 255 of the lap
    // marker kind 32, type t the id t - 1), builds the channels into state and the laps from the markers. Answers
    // the reader's result; exceptions of the reader pass through.
    bool openImpl(const quor::String& fileName, quor::String* error, ChannelsStateImpl& state) override;
    // Closes the reader.
    void closeImpl() override;

private:
    // The record stream of a channel and the lock that guards its read position; null when the channel does not
    // exist. Read lock held.
    struct StreamAccess {
        QloReaderStream* stream = nullptr;
        std::mutex* lock = nullptr;
    };
    StreamAccess streamFor(uint64_t channelIndex) const;
    // The same for a recorded channel of this source, by its channel index; null for other kinds.
    StreamAccess streamFor(const LogChannel& channel) const;

    ZelQloReader m_reader;
    bool m_loaded = false;
    // One lock per record stream of the reader, made when the file opens.
    std::vector<std::unique_ptr<std::mutex>> m_streamLocks;
};

} // namespace zel
