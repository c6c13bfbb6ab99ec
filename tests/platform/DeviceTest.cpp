#include "platform/device/Device.h"
#include "support/TemporaryDocuments.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtGlobal>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/utsname.h>

using namespace testing;

namespace {

// Saves TAVO_DEVICE_ID and restores it afterwards.
class DeviceTest : public Test {
protected:
    DeviceTest()
        : m_saved(qEnvironmentVariableIsSet("TAVO_DEVICE_ID") ? std::optional(qgetenv("TAVO_DEVICE_ID")) : std::nullopt)
    {
        qunsetenv("TAVO_DEVICE_ID");
    }
    ~DeviceTest() override
    {
        if (m_saved)
            qputenv("TAVO_DEVICE_ID", *m_saved);
        else
            qunsetenv("TAVO_DEVICE_ID");
    }

    static std::string identifier()
    {
        return Device::current().uniqueIdentifier().value_or(QStringLiteral("<none>")).toStdString();
    }

private:
    std::optional<QByteArray> m_saved;
};

TEST_F(DeviceTest, FactsComeFromTheSystem)
{
    struct utsname names {};
    ASSERT_EQ(::uname(&names), 0);
    const Device& device = Device::current();
    EXPECT_EQ(device.model(), "Desktop");
    EXPECT_EQ(device.systemName(), QString::fromLatin1(names.sysname));
    EXPECT_EQ(device.machine(), QString::fromLatin1(names.machine));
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
        EXPECT_NE(identifier(), first);
    }
    EXPECT_EQ(identifier(), first) << "read back from the file";
}

TEST_F(DeviceTest, DamagedIdentifierFileIsReplaced)
{
    TemporaryDocuments documents;
    QFile file(documents.filePath("Preferences/device-identifier"));
    ASSERT_TRUE(documents.path().size() > 0);
    QDir().mkpath(documents.filePath("Preferences"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an identifier\n");
    file.close();
    EXPECT_THAT(identifier(), MatchesRegex("[0-9a-f]{40}"));
}

TEST_F(DeviceTest, EnvironmentOverridesTheIdentifier)
{
    TemporaryDocuments documents;
    struct Row {
        int line;
        const char* value;
        std::string expected;
    };
    const Row rows[] = {
        {__LINE__, "test-device-1", "test-device-1"},
        {__LINE__, "  padded  ", "padded"},
        {__LINE__, "", "<none>"},             // set but empty: the device gives none
        {__LINE__, "bad\r\nX-Injected: 1", "<none>"}, // could not be a header value
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        qputenv("TAVO_DEVICE_ID", row.value);
        EXPECT_EQ(identifier(), row.expected);
    }
}

} // namespace
