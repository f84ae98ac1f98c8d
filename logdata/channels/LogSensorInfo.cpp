#include "logdata/channels/LogSensorInfo.h"

namespace zel {

LogSensorInfo::LogSensorInfo(const LogSensorInfo& other)
    : quor::RCObject(), m_name(other.m_name), m_gain(other.m_gain), m_offset(other.m_offset),
      m_rangeMinimum(other.m_rangeMinimum), m_rangeMaximum(other.m_rangeMaximum)
{
}

quor::RCPtr<LogSensorInfo> LogSensorInfo::clone() const
{
    return quor::RCPtr<LogSensorInfo>(new LogSensorInfo(*this));
}

double LogSensorInfo::toEngineering(double raw) const
{
    return raw * m_gain + m_offset;
}

double LogSensorInfo::toRaw(double engineering) const
{
    if (m_gain == 0.0)
        return engineering;
    return (engineering - m_offset) / m_gain;
}

void LogSensorInfo::configureReader(SampleReaderScaling& reader, bool afterBase) const
{
    if (afterBase)
        reader.appendScaling(m_gain, m_offset);
    else
        reader.setScaling(m_gain, m_offset);
}

} // namespace zel
