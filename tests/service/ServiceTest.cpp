/*
 * Implements the shared service fixture. The constructor pins the default locale to en_US, clears
 * the configuration's environment variables, turns on sending of location and device identifier,
 * and rebuilds the singletons. The destructor resets the localizer, puts each changed environment
 * variable back as it was before its first change, and returns the locale to the system one.
 */
#include "ServiceTest.h"

#include "platform/core/Defaults.h"
#include "platform/device/LocationProvider.h"
#include "platform/device/TestPositionSource.h"
#include "tavo/service/TavoAppData.h"
#include "tavo/service/TavoConfiguration.h"
#include "tavo/service/TavoImageCache.h"
#include "tavo/service/TavoLocalizer.h"
#include "tavo/service/TavoLocationManager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QtGlobal>

#include <cmath>

ServiceTest::ServiceTest()
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    // Going through setEnvironment records each variable's prior value, so the destructor can
    // restore it.
    for (const char* name : {"TAVO_DEVICE_ID", "TAVO_STATIC_URL", "TAVO_AD_SERVER_URL", "TAVO_SEND_LOCATION",
                             "TAVO_SEND_DEVICE_ID", "TAVO_LEDGER"})
        setEnvironment(name, std::nullopt);
    TavoConfiguration::setPublisherSendsLocation(true);
    TavoConfiguration::setPublisherSendsDeviceIdentifier(true);
    resetSingletons();
}

ServiceTest::~ServiceTest()
{
    // Downloads still running must not outlive this test's clock.
    TavoLocalizer::resetForTesting();
    for (const auto& [name, value] : m_savedEnvironment) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
    QLocale::setDefault(QLocale::system());
}

void ServiceTest::resetSingletons()
{
    // The raw pointer is kept for tests, while the source itself is handed into the
    // LocationProvider given to the location manager.
    auto* source = new TestPositionSource;
    positionSource = source;
    TavoLocationManager::resetForTesting(std::make_unique<LocationProvider>(source));
    TavoImageCache::resetForTesting();
    TavoLocalizer::resetForTesting();
    TavoAppData::resetForTesting();
}

void ServiceTest::setEnvironment(const char* name, const std::optional<QByteArray>& value)
{
    // Only the first call for a name saves a value, so after several changes the destructor still
    // restores what was there before the test.
    if (!m_savedEnvironment.count(name)) {
        m_savedEnvironment[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    }
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

void ServiceTest::setLanguages(const QVariant& languages, const std::optional<QString>& locale)
{
    Defaults& defaults = Defaults::standard();
    // An invalid QVariant removes the key instead of storing it.
    if (languages.isValid())
        defaults.setObject(languages, QStringLiteral("AppleLanguages"));
    else
        defaults.removeObjectForKey(QStringLiteral("AppleLanguages"));
    if (locale)
        defaults.setObject(*locale, QStringLiteral("AppleLocale"));
    else
        defaults.removeObjectForKey(QStringLiteral("AppleLocale"));
    TavoLocalizer::resetForTesting();
}

void ServiceTest::setFileAge(const QString& path, double ageSeconds) const
{
    QFile file(path);
    // An ASSERT in a void helper returns only from the helper; the calling test goes on running.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    // The manual clock, not the system clock, sets the time: with wallTime 1000.0 and an age of
    // 1.5, the file gets 998500 ms since the epoch.
    const auto ms = static_cast<qint64>(std::llround((clock.wallTime() - ageSeconds) * 1000.0));
    ASSERT_TRUE(file.setFileTime(QDateTime::fromMSecsSinceEpoch(ms), QFileDevice::FileModificationTime));
}

void ServiceTest::writeFile(const QString& path, const QByteArray& content)
{
    // Missing parent directories are created first, so a file deep below the documents directory
    // can be written in one call.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

std::optional<QByteArray> ServiceTest::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}
