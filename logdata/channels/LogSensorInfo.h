// A sensor's scaling and units attached to a channel description: converts raw samples to engineering values.
#pragma once

#include "core/objects/RCObject.h"
#include "core/objects/RCPtr.h"
#include "core/text/String.h"

namespace zel {

// What a sample reader offers to be configured with: its gain and offset, and the answer for a chain without
// sensor information.
class SampleReaderScaling {
public:
    virtual ~SampleReaderScaling() = default;
    // Replaces the reader's scaling.
    virtual void setScaling(double gain, double offset) = 0;
    // Adds a stage after the scaling already set: value -> value * gain + offset.
    virtual void appendScaling(double gain, double offset) = 0;
    // The description that should configure the reader has no sensor information.
    virtual void noSensorInfo() = 0;
};

// The linear part of a sensor's scaling (engineering = raw * gain + offset) with its name and configured range.
// Sensor kinds with tables and functions derive from it and override the conversions.
class LogSensorInfo : public quor::RCObject {
public:
    LogSensorInfo() = default;
    LogSensorInfo(const LogSensorInfo& other);

    virtual quor::RCPtr<LogSensorInfo> clone() const;

    const quor::String& name() const { return m_name; }
    void setName(const quor::String& name) { m_name = name; }

    double gain() const { return m_gain; }
    double offset() const { return m_offset; }
    void setLinear(double gain, double offset)
    {
        m_gain = gain;
        m_offset = offset;
    }

    double rangeMinimum() const { return m_rangeMinimum; }
    double rangeMaximum() const { return m_rangeMaximum; }
    void setRange(double minimum, double maximum)
    {
        m_rangeMinimum = minimum;
        m_rangeMaximum = maximum;
    }

    virtual double toEngineering(double raw) const;
    // The raw value of an engineering value; a scaling without gain answers the raw value unchanged.
    virtual double toRaw(double engineering) const;
    // Sets the reader's scaling, or with afterBase adds it after what the base description set.
    virtual void configureReader(SampleReaderScaling& reader, bool afterBase) const;

private:
    quor::String m_name;
    double m_gain = 1.0;
    double m_offset = 0.0;
    double m_rangeMinimum = 0.0;
    double m_rangeMaximum = 0.0;
};

} // namespace zel
