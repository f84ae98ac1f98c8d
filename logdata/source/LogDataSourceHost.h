// What a data source calls on its owner, the log file: notifications, maths information, laps and ECU definitions.
#pragma once

#include <memory>

#include "core/text/String.h"
#include "logdata/source/LapInfo.h"
#include "logdata/source/MathInfo.h"

namespace zel {

class LogChannel;
class EcuDefinition;
using EcuDefinitionPtr = std::shared_ptr<EcuDefinition>;

// The identity of an ECU definition a log refers to.
struct EcuIdentity {
    quor::String type;
    quor::String version;
};

// What a data source calls on its owner (the log file). The first four operations are those of MathInfoProvider.
class LogDataSourceHost : public MathInfoProvider {
public:
    virtual void notifyChannelListChanged() = 0;
    virtual void notifyChannelChanged(LogChannel* channel) = 0;
    virtual void notifyBaseUnitsChanged() = 0;
    virtual void notifyLimitsChanged() = 0;
    virtual void notifyPeakDataChanged(LogChannel* channel) = 0;
    virtual void currentMathInfo(MathInfoPtr& info) = 0;
    virtual void lapInfo(LogDataLapInfoPtr& laps) = 0;
    virtual quor::String filePath() = 0;
    // Asks the GUI thread for the installed ECU definition of the identity; null when none.
    virtual void openQin(EcuDefinitionPtr& definition, const EcuIdentity& identity) = 0;
};

} // namespace zel
