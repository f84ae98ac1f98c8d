// The data source of the global layer: a log without a file that carries the internal channels and the maths
// channels computed across the layers of the project. It holds no recorded data and cannot be saved.
#pragma once

#include "logdata/source/LogDataSource.h"

namespace zel {

class LogDataSourceGlobal : public LogDataSource {
public:
    explicit LogDataSourceGlobal(LogDataSourceHost* host);
    ~LogDataSourceGlobal() override;

    bool isStreamed() override;
    quor::String notes() override;
    quor::String metaNotes() override;
    void setNotes(const quor::String& text) override;
    void setMetaNotes(const quor::String& xml) override;
    void setLoggerVersion(const quor::String& text) override;
    void setLoggerSerial(const quor::String& text) override;
    bool save(quor::String* error, const quor::String& fileName) override;
    void storeChannelInfo(const LogChannelInfoPtr& info) override;
    uint64_t readSamples(uint64_t channelIndex, SampleRequest& request, uint64_t& nextIndex) override;
    bool indexAtTime(uint64_t channelIndex, int64_t time, uint64_t& index) override;
    int64_t timeAtIndex(uint64_t channelIndex, uint64_t index) override;
    bool channelExtent(const LogChannel& channel, int64_t* first, int64_t* last) override;
    void channelDuration(int64_t& time, const LogChannel& channel) override;
    bool copyToDocument(void* document) override;
    void* createSetup() override;
    bool exportLog(const quor::String& target, const std::vector<quor::String>& channels) override;
    quor::String sourceName() override;

    void fileInfo(LogFileInfoRecord& record) override;
    void channelInfoAt(LogChannelInfoPtr& info, uint64_t index) override;
    void storedMathsAt(LogChannelInfoPtr& info, uint64_t index) override;
    void activeChanged(bool active) override;
    // The lap marker kind of the global layer never changes.
    virtual void assignLapMarkerKind(uint8_t kind);

protected:
    // Publishes the (empty) saved markers, builds the internal channels and the laps; never fails.
    bool openImpl(const quor::String& fileName, quor::String* error, ChannelsStateImpl& state) override;
    void closeImpl() override;
};

} // namespace zel
