#include "core/parsers/Reporter.h"

namespace quor::parsers {

void ThrowingReporter::report(const ParseError& error)
{
    if (error.code != ErrNone && error.code < WarnGeneric)
        throw ReporterError(error);
}

} // namespace quor::parsers
