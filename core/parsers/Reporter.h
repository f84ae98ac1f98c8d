#pragma once

#include "core/parsers/ParseError.h"

namespace quor::parsers {

// Receives the problems a parser finds; parsers created with a reporter hand every record to it.
class Reporter {
public:
    virtual ~Reporter() = default;
    virtual void report(const ParseError& error) = 0;
};

// Turns every error record (codes 1 to 3999) into a ReporterError; no-error and warning records pass unnoticed.
class ThrowingReporter : public Reporter {
public:
    void report(const ParseError& error) override;
};

} // namespace quor::parsers
