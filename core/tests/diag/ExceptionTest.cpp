#include "core/diag/Exception.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "core/diag/Logger.h"
#include "core/text/CodePage.h"

namespace {

using quor::String;

// Collects the lines of a global logger installed for one test and removes it afterwards.
class CapturingPolicy : public quor::logging::LoggerPolicy {
public:
    explicit CapturingPolicy(std::vector<std::string>& lines) : m_lines(lines) {}
    void write(const std::string& line) override { m_lines.push_back(line); }
    void flush() override {}

private:
    std::vector<std::string>& m_lines;
};

class ExceptionLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        quor::logging::setGlobalLogger(
            std::make_unique<quor::logging::Logger>(std::make_unique<CapturingPolicy>(m_lines)));
    }
    void TearDown() override { quor::logging::setGlobalLogger(nullptr); }

    static bool endsWith(const std::string& line, const std::string& tail)
    {
        return line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
    }

    std::vector<std::string> m_lines;
};

TEST(ExceptionTest, NarrowCast)
{
    EXPECT_EQ(quor::narrow_cast<int>(uint64_t(2147483647)), 2147483647);
    EXPECT_EQ(quor::narrow_cast<int>(std::numeric_limits<uint64_t>::max()), -1);
    EXPECT_EQ(quor::narrow_cast<int>(uint64_t(0)), 0);
    try {
        quor::narrow_cast<int>(uint64_t(2147483648u));
        FAIL() << "no exception";
    } catch (const quor::narrow_cast_error& e) {
        EXPECT_STREQ(e.what(), "int __cdecl quor::narrow_cast<int,unsigned __int64>(unsigned __int64) failed");
    }
    EXPECT_THROW(quor::narrow_cast<unsigned char>(256), quor::narrow_cast_error);
}

TEST(ExceptionTest, TextsWithoutALogger)
{
    ASSERT_EQ(quor::logging::globalLogger(), nullptr);
    const quor::Exception e(String(L"caf\u00E9 \u20AC"));
    EXPECT_STREQ(e.what(), "caf\xE9 \x80");
    EXPECT_EQ(e.message(), String(L"caf\u00E9 \u20AC"));
    EXPECT_TRUE(e.detail().empty());
    const quor::Exception withDetail(String(L"m"), String(L"d"));
    EXPECT_EQ(withDetail.detail(), String(L"d"));
    EXPECT_EQ(quor::OperationAbortedException().message(), String(L"Operation Aborted"));
}

TEST(ExceptionTest, SystemErrorTexts)
{
    struct Case {
        uint32_t code;
        String expected;
    };
    const Case cases[] = {
        {12345, L"WinHTTP Error: 12345"},
        {12000, L"WinHTTP Error: 12000"},
        {12500, L"WinHTTP Error: 12500"},
        {12501, L"WinApi Error: 12501"},
        {99999, L"WinApi Error: 99999"},
        {0xFFFFFFFFu, L"WinApi Error: 4294967295"},
        {ENOENT, String::fromMultiByte(quor::CP_UTF8, std::strerror(ENOENT))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quor::systemErrorText(c.code), c.expected) << c.code;
}

TEST(ExceptionTest, WinApiAndRegistryExceptions)
{
    const String ioText = quor::systemErrorText(EIO);
    const quor::WinApiException withMessage(String(L"Open failed"), EIO);
    EXPECT_EQ(withMessage.message(), String(L"Open failed\r\n\r\n") + ioText);
    EXPECT_EQ(withMessage.errorCode(), static_cast<uint32_t>(EIO));
    EXPECT_EQ(quor::WinApiException(EIO).message(), ioText);

    errno = EACCES;
    const quor::RegistryException fromErrno(String(L"Key"));
    EXPECT_EQ(fromErrno.errorCode(), static_cast<uint32_t>(EACCES));
    EXPECT_EQ(quor::RegistryException(String(L"Key"), ENOENT).errorCode(), static_cast<uint32_t>(ENOENT));

    // Thrown and caught through the family's bases.
    try {
        throw quor::RegistryException(ENOENT);
    } catch (const quor::WinApiException& e) {
        EXPECT_EQ(e.message(), quor::systemErrorText(ENOENT));
    }
}

TEST_F(ExceptionLogTest, ConstructionWritesOneErrorLine)
{
    const quor::Exception e(String(L"Bad value \u00E9"));
    ASSERT_EQ(m_lines.size(), 1u);
    EXPECT_TRUE(endsWith(m_lines[0], "> ~ <Error> :quor::Exception: Bad value \xC3\xA9")) << m_lines[0];

    // Copies and internal exceptions write nothing.
    const quor::Exception copy(e);
    EXPECT_EQ(copy.message(), e.message());
    EXPECT_STREQ(copy.what(), e.what());
    const quor::InternalException internal(String(L"invariant"));
    EXPECT_EQ(m_lines.size(), 1u);

    // Derived exceptions that log do so once.
    const quor::NonFatalException nonFatal(String(L"soft"));
    const quor::ResourceNotFoundException missing(String(L"help"));
    ASSERT_EQ(m_lines.size(), 3u);
    EXPECT_TRUE(endsWith(m_lines[2], ":quor::Exception: help"));
}

TEST_F(ExceptionLogTest, AppendMessageLogsAgainAndKeepsWhat)
{
    quor::Exception e(String(L"Parse error"));
    e.appendMessage(String(L"\nfile.xml"));
    EXPECT_EQ(e.message(), String(L"Parse error\nfile.xml"));
    EXPECT_STREQ(e.what(), "Parse error");
    ASSERT_EQ(m_lines.size(), 2u);
    EXPECT_TRUE(endsWith(m_lines[1], ":quor::Exception: Parse error\nfile.xml"));
}

} // namespace
