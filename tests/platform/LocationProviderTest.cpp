/*
 * Tests the system location provider chosen through a source string: an "nmea:" path replays a
 * file, a "gpsd:" host and port reads over TCP, and any other or unusable choice yields a provider
 * with location services disabled. The fixture sets the source before creating the provider and
 * clears it afterwards. expectTheKnownFix starts updates, waits in the event loop until the
 * Recorder delegate has a location, and checks that first fix against the known sentence.
 */
#include "platform/device/LocationProvider.h"
#include "support/EventLoopWait.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

using namespace testing;

namespace {

// A known fix: 48.1173 N, 11.516667 E, on 23 March 2024 at 12:35:19 UTC.
const QByteArray rmcSentence = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230324,003.1,W*61\r\n";

// Keeps every delegate callback in arrival order; the previous-location argument is ignored.
class Recorder : public LocationProvider::Delegate {
public:
    void locationProviderDidUpdateToLocation(LocationProvider&, const Location& location,
                                             const std::optional<Location>&) override
    {
        locations.push_back(location);
    }
    void locationProviderDidFailWithError(LocationProvider&, const Error& error) override { errors.push_back(error); }

    std::vector<Location> locations;
    std::vector<Error> errors;
};

// Chooses the system source for one test.
class LocationProviderTest : public Test {
protected:
    // Clearing the source keeps one test's choice from reaching later tests.
    ~LocationProviderTest() override { LocationProvider::setSystemSource(QString()); }

    std::unique_ptr<LocationProvider> providerFor(const QString& choice)
    {
        // The source has to be set before createSystemProvider, which picks the provider from it.
        LocationProvider::setSystemSource(choice);
        return LocationProvider::createSystemProvider();
    }

    void expectTheKnownFix(LocationProvider& provider)
    {
        Recorder recorder;
        provider.setDelegate(&recorder);
        provider.startUpdatingLocation();
        // Fails the test instead of blocking if no location arrives within the wait's limit.
        ASSERT_TRUE(EventLoopWait::until([&] { return !recorder.locations.empty(); }));
        provider.stopUpdatingLocation();
        // The recorder is a local, so the delegate is cleared before it is destroyed.
        provider.setDelegate(nullptr);
        const Location& fix = recorder.locations.front();
        EXPECT_NEAR(fix.latitude(), 48.1173, 1e-6);
        EXPECT_NEAR(fix.longitude(), 11.516667, 1e-6);
        EXPECT_DOUBLE_EQ(fix.timestamp().timeIntervalSince1970(), 1711197319.0);
    }
};

TEST_F(LocationProviderTest, ReplaysAnNMEALog)
{
    QTemporaryDir directory;
    QFile log(directory.filePath("track.nmea"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write(rmcSentence);
    // Closing flushes the sentence to disk before the provider opens the file by name.
    log.close();

    auto provider = providerFor("nmea:" + log.fileName());
    ASSERT_TRUE(provider->locationServicesEnabled());
    expectTheKnownFix(*provider);
}

TEST_F(LocationProviderTest, ReadsTheNMEAStreamOfAGpsd)
{
    // A stand-in gpsd: it waits for the watch command, then sends a sentence.
    QTcpServer gpsd;
    ASSERT_TRUE(gpsd.listen(QHostAddress::LocalHost));
    QByteArray command;
    QObject::connect(&gpsd, &QTcpServer::newConnection, &gpsd, [&] {
        QTcpSocket* client = gpsd.nextPendingConnection();
        // Reads may split the watch command, so `command` accumulates and the reply is sent only
        // once a full line has arrived; the reply puts a JSON line before the NMEA sentence, which
        // the provider has to read past.
        QObject::connect(client, &QTcpSocket::readyRead, client, [&, client] {
            command += client->readAll();
            if (command.contains('\n'))
                client->write("{\"class\":\"VERSION\"}\r\n" + rmcSentence);
        });
    });

    auto provider = providerFor(QStringLiteral("gpsd:127.0.0.1:%1").arg(gpsd.serverPort()));
    ASSERT_TRUE(provider->locationServicesEnabled());
    expectTheKnownFix(*provider);
    EXPECT_THAT(command.toStdString(), StartsWith("?WATCH={\"enable\":true,\"nmea\":true}"));
}

TEST_F(LocationProviderTest, NoSourceMeansNoLocationService)
{
    // A missing file, a port that is not a number and an unknown scheme each count as no source.
    for (const char* choice : {"none", "nmea:/nonexistent/track.nmea", "gpsd:host:notaport", "carrier-pigeon"}) {
        SCOPED_TRACE(choice);
        auto provider = providerFor(QString::fromLatin1(choice));
        EXPECT_FALSE(provider->locationServicesEnabled());
        provider->startUpdatingLocation(); // must not fail
    }
}

} // namespace
