#include "logdata/source/LogDataSourceFactory.h"

#include <map>
#include <mutex>
#include <utility>

#include "logdata/source/LogDataSourceQlo.h"
#include "logdata/source/LogFileType.h"

namespace zel {

namespace {

std::mutex s_makersLock;

std::map<int, LogDataSourceMaker>& installedMakers()
{
    static std::map<int, LogDataSourceMaker> makers;
    return makers;
}

} // namespace

quor::RCPtr<LogDataSource> createLogDataSource(int typeCode, LogDataSourceHost* host)
{
    LogDataSourceMaker maker;
    {
        std::lock_guard<std::mutex> lock(s_makersLock);
        const auto found = installedMakers().find(typeCode);
        if (found != installedMakers().end())
            maker = found->second;
    }
    if (maker)
        return maker(host);
    switch (typeCode) {
    case FileTypeQlo:
    case FileTypeQloKaz:
    case FileTypeQloTovpc:
        return quor::RCPtr<LogDataSource>(new LogDataSourceQlo(host));
    default:
        // Own log documents, ITLog files and logger log documents have no data source in this build; every other
        // code is not a log.
        return nullptr;
    }
}

LogDataSourceMaker installLogDataSourceMaker(int typeCode, LogDataSourceMaker maker)
{
    std::lock_guard<std::mutex> lock(s_makersLock);
    std::map<int, LogDataSourceMaker>& makers = installedMakers();
    LogDataSourceMaker previous;
    const auto found = makers.find(typeCode);
    if (found != makers.end()) {
        previous = std::move(found->second);
        makers.erase(found);
    }
    if (maker)
        makers.emplace(typeCode, std::move(maker));
    return previous;
}

} // namespace zel
