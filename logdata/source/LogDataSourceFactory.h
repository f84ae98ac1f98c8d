// Which data source reads a log of a given file type. The compound log formats have theirs built in; a subsystem
// that reads another type (own log documents, logger logs) installs a maker for its type code at start-up.
#pragma once

#include <functional>

#include "core/objects/RCPtr.h"

namespace zel {

class LogDataSource;
class LogDataSourceHost;

using LogDataSourceMaker = std::function<quor::RCPtr<LogDataSource>(LogDataSourceHost* host)>;

// A new data source for a log of the type code (LogFileType), reporting to host; null when no source reads that
// type.
quor::RCPtr<LogDataSource> createLogDataSource(int typeCode, LogDataSourceHost* host);

// Installs the maker of the type code's data sources in place of the built-in choice (an empty maker goes back to
// it) and answers the maker it replaces. Any thread.
LogDataSourceMaker installLogDataSourceMaker(int typeCode, LogDataSourceMaker maker);

} // namespace zel
