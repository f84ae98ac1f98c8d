// What log files and data sources need of the maths subsystem besides its compile information (maths/MathInfo.h):
// the libraries of maths channels and functions that a log file pushes into its data source, and the factory that
// makes maths channels. Until the maths subsystem installs a factory a log has no maths channels.
#pragma once

#include <memory>
#include <vector>

#include "core/objects/RCObject.h"
#include "core/objects/RCPtr.h"
#include "core/objects/Signal.h"
#include "core/text/String.h"
#include "core/value/Uuid.h"
#include "maths/MathFunction.h"
#include "maths/MathInfo.h"

namespace zel {

class LogDataSource;
// Declared with their pointer types in logdata/channels/LogChannel.h and LogChannelInfo.h.
class LogChannel;
using LogChannelPtr = quor::RCPtr<LogChannel>;

// A library of maths channel descriptions and maths functions, as a log file, its model and the global layer keep
// them.
class MathLibrary {
public:
    // An empty library with a new identifier.
    MathLibrary();

    // The identifier by which the log file model finds the library.
    const quor::Uuid& id() const { return m_id; }
    void setId(const quor::Uuid& id) { m_id = id; }
    const quor::String& name() const { return m_name; }
    void setName(const quor::String& name) { m_name = name; }

    const std::vector<LogChannelInfoPtr>& channels() const { return m_channels; }
    size_t channelCount() const { return m_channels.size(); }
    const LogChannelInfoPtr& channelAt(size_t index) const { return m_channels.at(index); }
    const std::vector<MathFunction>& functions() const { return m_functions; }
    // The function with the identifier; null when none.
    const MathFunction* findFunction(const quor::Uuid& id) const;

    // Adds a channel unless one with its identifier is present; answers whether it was added.
    bool addChannel(const LogChannelInfoPtr& channel);
    // Replaces the channel with the same identifier; false when there is none.
    bool updateChannel(const LogChannelInfoPtr& channel);
    bool removeChannel(const quor::Uuid& id);
    void clearChannels() { m_channels.clear(); }
    bool addFunction(const MathFunction& function);
    // Replaces the function with the same identifier; the old one is copied to previous when given.
    bool updateFunction(const MathFunction& function, MathFunction* previous = nullptr);
    bool removeFunction(const quor::Uuid& id, MathFunction* removed = nullptr);
    // A copy whose channel descriptions are clones (each library then edits its own).
    MathLibrary cloneDeep() const;
    // Appends a clone of every channel description, in library order.
    void cloneChannels(std::vector<LogChannelInfoPtr>& out) const;

private:
    quor::Uuid m_id;
    quor::String m_name;
    std::vector<LogChannelInfoPtr> m_channels;
    std::vector<MathFunction> m_functions;
};

// Makes maths channels for data sources. Installed by the maths subsystem; until then there is none and data
// sources make no maths channels.
class MathChannelFactory {
public:
    virtual ~MathChannelFactory() = default;
    // A maths channel over the description, reading through the source; null when it cannot be made.
    virtual LogChannelPtr createMathChannel(const LogChannelInfoPtr& info, LogDataSource* source) = 0;
    // Whether the description's expression uses layers (compile failures count as not).
    virtual bool usesLayers(const LogChannelInfoPtr& info, const MathInfoPtr& mathInfo) = 0;
    // Writes the maths expression of an adjustment description from its adjustment settings (nothing by default).
    virtual void generateAdjustmentExpression(LogChannelInfo& /*info*/) {}
    // Updates a maths channel made by this factory from another description; answers whether anything changed
    // (nothing by default).
    virtual bool updateMathChannel(LogChannel& /*channel*/, const LogChannelInfoPtr& /*info*/) { return false; }

    static MathChannelFactory* installed();
    // Installs the factory (null removes it); answers the previous one.
    static MathChannelFactory* install(MathChannelFactory* factory);
};

} // namespace zel
