/*
 * Tests the shared location manager with a scripted position source and a test clock. A fix is
 * accepted only if it lies away from the zero point and is at most a day old. An accepted fix is
 * stored as text in a cache file whose modification time serves as the update time. Each restart
 * gives the manager a new provider and source, standing for a new process. Updates start on demand
 * only when the cache is missing or more than a day old, and stop once a fix is accurate enough or
 * access is refused.
 */
#include "QtPrinters.h"
#include "ServiceTest.h"

#include "platform/device/LocationProvider.h"
#include "platform/device/TestPositionSource.h"
#include "tavo/service/TavoLocationManager.h"

#include <QFileInfo>

using namespace testing;

namespace {

constexpr double hour = 3600.0;

class TavoLocationManagerTest : public ServiceTest {
protected:
    TavoLocationManager& manager() { return TavoLocationManager::sharedManager(); }

    // A new process: nothing in memory, a new position source.
    TestPositionSource& restart()
    {
        // The raw pointer is kept after the source is handed to the new provider, so the test can
        // push positions and errors into it.
        auto* source = new TestPositionSource;
        TavoLocationManager::resetForTesting(std::make_unique<LocationProvider>(source));
        positionSource = source;
        return *source;
    }

    void deliver(double latitude, double longitude, double ageSeconds, double accuracy)
    {
        // The timestamp is set back by the age on the test clock, so age limits are tried without
        // waiting; an age of 25 hours makes a fix 90000 seconds old.
        positionSource->deliverPosition(latitude, longitude, accuracy, clock.wallTime() - ageSeconds);
    }

    QString cachePath() const { return TavoLocationManager::locationCachePath(); }
};

TEST_F(TavoLocationManagerTest, LocationTextHasSixDecimalsAndNoSpaces)
{
    const Date now = Date::now();
    // Six fixed decimals with a comma and no space, so -33.86882 is padded to -33.868820.
    EXPECT_EQ(TavoLocationManager::stringForLocation(Location(1.5, -2.25, 10, now)), "1.500000,-2.250000");
    EXPECT_EQ(TavoLocationManager::stringForLocation(Location(12.5, -45.25, 10, now)), "12.500000,-45.250000");
    EXPECT_EQ(TavoLocationManager::stringForLocation(Location(-33.86882, 151.20929, 10, now)),
              "-33.868820,151.209290");
}

TEST_F(TavoLocationManagerTest, FixesAreFilteredStoredAndEndTheUpdates)
{
    struct Row {
        int line;
        double latitude, longitude, ageSeconds, accuracy;
        std::optional<QString> stored; // nothing: the fix is ignored
        bool stillUpdating;
    };
    // Fixes within 0.001 of zero on both axes are ignored while 0.0011 on one axis passes, and
    // fixes over a day old are dropped. Accuracy up to 200 stops the updates and 201 keeps them
    // running, while a negative accuracy counts as good enough.
    const Row rows[] = {
        {__LINE__, 0.0005, -0.0008, 0, 50, std::nullopt, true},           // the zero point is no fix
        {__LINE__, -0.001, 0.001, 0, 50, std::nullopt, true},             // at most 0.001 on both axes
        {__LINE__, 0.0005, 12.5, 0, 50, "0.000500,12.500000", false},
        {__LINE__, 0.0011, 0, 0, 50, "0.001100,0.000000", false},
        {__LINE__, 48.1, 11.5, 25 * hour, 50, std::nullopt, true},        // older than a day
        {__LINE__, 48.1, 11.5, 23 * hour, 50, "48.100000,11.500000", false},
        {__LINE__, 48.1, 11.5, 0, 200, "48.100000,11.500000", false},     // good enough: stop
        {__LINE__, 48.1, 11.5, 0, 201, "48.100000,11.500000", true},      // kept, but look on
        {__LINE__, 48.1, 11.5, 0, -1, "48.100000,11.500000", false},      // no accuracy given
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // Each row starts without a cache file and with a fresh source, so nothing carries over
        // between rows.
        QFile::remove(cachePath());
        TestPositionSource& source = restart();
        manager().updateIfAppropriate();
        ASSERT_TRUE(source.isUpdating());

        deliver(row.latitude, row.longitude, row.ageSeconds, row.accuracy);
        EXPECT_EQ(manager().locationString(), row.stored);
        EXPECT_EQ(source.isUpdating(), row.stillUpdating);
        if (row.stored) {
            EXPECT_EQ(readFile(cachePath()), row.stored->toLatin1());
            EXPECT_EQ(manager().lastUpdated(), Date::now());
            // The file's modification time must match the test clock, because a later restart
            // takes the update time from it.
            EXPECT_NEAR(QFileInfo(cachePath()).lastModified().toMSecsSinceEpoch() / 1000.0, clock.wallTime(), 0.01);
        } else {
            EXPECT_FALSE(QFileInfo::exists(cachePath()));
            EXPECT_EQ(manager().lastUpdated(), std::nullopt);
        }
    }
}

TEST_F(TavoLocationManagerTest, BetterFixReplacesARoughOne)
{
    // The first fix, at accuracy 1000, is stored but leaves updates running; the second, at 20,
    // replaces it and stops them.
    manager().updateIfAppropriate();
    deliver(10, 20, 0, 1000);
    clock.advance(30);
    deliver(10.5, 20.5, 0, 20);
    EXPECT_EQ(manager().locationString(), "10.500000,20.500000");
    EXPECT_EQ(manager().lastUpdated(), Date::now());
    EXPECT_FALSE(positionSource->isUpdating());
}

TEST_F(TavoLocationManagerTest, CacheFileAnswersUntilItIsADayOld)
{
    struct Row {
        int line;
        std::optional<double> fileAge; // nothing: no file
        bool startsService;
    };
    // Exactly 24 hours still counts as fresh; one second more starts the service, yet the old text
    // and its age are still reported.
    const Row rows[] = {
        {__LINE__, std::nullopt, true},
        {__LINE__, 2 * hour, false},
        {__LINE__, 24 * hour, false},
        {__LINE__, 24 * hour + 1, true},
        {__LINE__, 30 * hour, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        QFile::remove(cachePath());
        if (row.fileAge) {
            writeFile(cachePath(), "1.500000,-2.250000");
            setFileAge(cachePath(), *row.fileAge);
        }
        TestPositionSource& source = restart();
        manager().updateIfAppropriate();
        EXPECT_EQ(source.isUpdating(), row.startsService);
        if (row.fileAge) {
            EXPECT_EQ(manager().locationString(), "1.500000,-2.250000");
            ASSERT_TRUE(manager().lastUpdated());
            // The update time lies the file's age before now, within 10 milliseconds.
            EXPECT_NEAR(manager().lastUpdated()->timeIntervalSinceNow(), -*row.fileAge, 0.01);
        } else {
            EXPECT_EQ(manager().locationString(), std::nullopt);
            EXPECT_EQ(manager().lastUpdated(), std::nullopt);
        }
    }
}

TEST_F(TavoLocationManagerTest, CacheFileThatIsNoPositionTextIsIgnored)
{
    // Bytes outside ASCII and an overlong run of 5000 digits both leave no location.
    for (const QByteArray& content : {QByteArray("1.5,\xC3\xA9"), QByteArray(5000, '1')}) {
        writeFile(cachePath(), content);
        restart();
        EXPECT_EQ(manager().locationString(), std::nullopt);
    }
}

TEST_F(TavoLocationManagerTest, RefusalStopsTheServiceForTheRestOfTheProcess)
{
    TestPositionSource& source = *positionSource;
    EXPECT_TRUE(manager().locationServicesEnabled());
    manager().updateIfAppropriate();

    source.deliverError(QGeoPositionInfoSource::ClosedError); // other errors are ignored
    EXPECT_TRUE(manager().locationServicesEnabled());
    EXPECT_TRUE(source.isUpdating());

    // Only an access error counts as refusal: it switches location services off and stops the
    // source.
    source.deliverError(QGeoPositionInfoSource::AccessError);
    EXPECT_FALSE(manager().locationServicesEnabled());
    EXPECT_FALSE(source.isUpdating());

    manager().updateIfAppropriate();
    // The refusal outlives this call, so the start count stays at one.
    EXPECT_EQ(source.startCount(), 1) << "never started again";
}

TEST_F(TavoLocationManagerTest, NoLocationServiceNoUpdates)
{
    // A provider without a source stands for a device with no location service.
    TavoLocationManager::resetForTesting(std::make_unique<LocationProvider>(nullptr));
    EXPECT_FALSE(manager().locationServicesEnabled());
    manager().updateIfAppropriate(); // must not fail
    EXPECT_EQ(manager().locationString(), std::nullopt);
}

} // namespace
