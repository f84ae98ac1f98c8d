// The compile information of maths programs (the channels they may name, the constants, the functions and the units
// they convert with) and the interface of whoever provides it. Channels and log files are known here only by name.
#pragma once

#include <memory>
#include <vector>

#include "core/objects/RCObject.h"
#include "core/objects/RCPtr.h"
#include "core/objects/Signal.h"
#include "maths/MathConstant.h"

namespace quor::units {
class UnitsModel;
}

namespace zel {

class LogFile;
class LogChannelInfo;
using LogChannelInfoPtr = std::shared_ptr<LogChannelInfo>;
class TMathFunctionModel;

// Shared compile information. A copy takes everything except the channel list, which each log file fills with its
// own channels.
class MathInfo : public quor::RCObject {
public:
    MathInfo();
    MathInfo(const MathInfo& other);
    MathInfo& operator=(const MathInfo& other);
    ~MathInfo() override;

    std::vector<LogChannelInfoPtr> channels;
    std::vector<MathConstant> constants;
    // The functions scripts may call (may be absent).
    quor::RCPtr<const TMathFunctionModel> functions;
    std::shared_ptr<quor::units::UnitsModel> units;
};
using MathInfoPtr = quor::RCPtr<MathInfo>;

// Anything that can give the maths information of its logs: a log file, the log file model, a store document.
class MathInfoProvider {
public:
    virtual ~MathInfoProvider() = default;
    // A fresh compile information; may give none.
    virtual void getMathInfo(MathInfoPtr& info) = 0;
    // The log files whose channels the information covers (none for store documents and the logger editor).
    virtual void collectLogFiles(std::vector<LogFile*>& files) = 0;
    // Emitted when the information changes.
    virtual quor::Signal<>& mathInfoChangedSignal() = 0;
};

} // namespace zel
