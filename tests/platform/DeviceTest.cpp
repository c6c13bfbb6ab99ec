/*
 * Tests Device. The facts it reports are compared with the results of uname, and its unique
 * identifier is checked under each rule. The kept rule makes a 40-digit lowercase hex identifier
 * once, stores it in the documents directory's Preferences folder, and reads it back. Each
 * TemporaryDocuments scope acts as another installation. Fixed and none rules replace that
 * identifier without storing a file.
 */
#include "platform/device/Device.h"
#include "support/TemporaryDocuments.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/utsname.h>

using namespace testing;

namespace {

class DeviceTest : public Test {
protected:
    static std::string identifier(const Device::IdentifierRule& rule = Device::IdentifierRule::kept())
    {
        return Device::current().uniqueIdentifier(rule).value_or(QStringLiteral("<none>")).toStdString();
    }
};

TEST_F(DeviceTest, FactsComeFromTheSystem)
{
    struct utsname names {};
    ASSERT_EQ(::uname(&names), 0);
    const Device& device = Device::current();
    EXPECT_EQ(device.model(), "Desktop");
    EXPECT_EQ(device.systemName(), QString::fromLatin1(names.sysname));
    EXPECT_EQ(device.machine(), QString::fromLatin1(names.machine));
    // The reported version must be a dotted number that the kernel release string starts with, so
    // anything after the numbers is dropped.
    EXPECT_TRUE(QString::fromLatin1(names.release).startsWith(device.systemVersion()));
    EXPECT_THAT(device.systemVersion().toStdString(), MatchesRegex("[0-9]+(\\.[0-9]+)*"));
}

TEST_F(DeviceTest, IdentifierIsMadeOncePerInstallation)
{
    TemporaryDocuments documents;
    const std::string first = identifier();
    EXPECT_THAT(first, MatchesRegex("[0-9a-f]{40}"));
    EXPECT_EQ(identifier(), first);
    QFile stored(documents.filePath("Preferences/device-identifier"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll().trimmed().toStdString(), first);

    {
        TemporaryDocuments otherInstallation;
        // A second documents directory holds no stored file, so a new identifier is made. Leaving
        // the scope brings back the first directory, whose file still holds the original.
        EXPECT_NE(identifier(), first);
    }
    EXPECT_EQ(identifier(), first) << "read back from the file";
}

TEST_F(DeviceTest, DamagedIdentifierFileIsReplaced)
{
    TemporaryDocuments documents;
    QFile file(documents.filePath("Preferences/device-identifier"));
    ASSERT_TRUE(documents.path().size() > 0);
    // The Preferences folder is made here, so the damaged file exists before Device reads it.
    QDir().mkpath(documents.filePath("Preferences"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an identifier\n");
    file.close();
    // Contents that are not a 40-digit hex identifier are discarded, and a new valid identifier is
    // returned.
    EXPECT_THAT(identifier(), MatchesRegex("[0-9a-f]{40}"));
}

TEST_F(DeviceTest, RulesFromAboveReplaceTheKeptIdentifier)
{
    TemporaryDocuments documents;
    using Rule = Device::IdentifierRule;
    struct Row {
        int line;
        Rule rule;
        std::string expected;
    };
    const Row rows[] = {
        {__LINE__, Rule::fixed("test-device-1"), "test-device-1"},
        {__LINE__, Rule::fixed("  padded  "), "padded"},
        {__LINE__, Rule::fixed(""), "<none>"},
        {__LINE__, Rule::fixed("bad\r\nX-Injected: 1"), "<none>"}, // could not be a header value
        {__LINE__, Rule::none(), "<none>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(identifier(row.rule), row.expected);
    }
    EXPECT_FALSE(QFile::exists(documents.filePath("Preferences/device-identifier"))) << "only the kept rule stores one";
}

} // namespace
