#include "QtPrinters.h"
#include "ServiceTest.h"

#include "platform/device/Device.h"
#include "platform/core/RunLoop.h"
#include "support/EventLoopWait.h"
#include "support/HttpFixtureServer.h"
#include "platform/core/Log.h"
#include "tavo/service/TavoLedger.h"
#include "tavo/service/TavoLocalizer.h"
#include "tavo/service/TavoURLDownload.h"

#include "platform/core/Defaults.h"
#include "platform/core/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace testing;

namespace {

// Records what a download reports to its delegate.
struct Reports {
    int successes = 0;
    int failures = 0;
    std::optional<QByteArray> data;
    std::optional<int> errorCode;
    std::function<void(TavoURLDownload&)> onReport; // runs inside the callback

    int total() const { return successes + failures; }

    void attach(TavoURLDownload& download)
    {
        download.setDelegate(this);
        download.setSuccessSelector([this](TavoURLDownload& finished) {
            ++successes;
            data = finished.data();
            if (onReport)
                onReport(finished);
        });
        download.setFailureSelector([this](TavoURLDownload& finished) {
            ++failures;
            errorCode = finished.error() ? std::optional(finished.error()->code()) : std::nullopt;
            if (onReport)
                onReport(finished);
        });
    }
};

class TavoURLDownloadTest : public ServiceTest {
protected:
    std::shared_ptr<TavoURLDownload> start(Reports& reports, const QString& url,
                                           const std::optional<QByteArray>& body = std::nullopt)
    {
        auto download = TavoURLDownload::create();
        reports.attach(*download);
        download->loadContentsOfURLAtString(url, body);
        return download;
    }

    // Lets any late event of earlier downloads arrive: one more full round
    // trip through the same server and event loop.
    void settle()
    {
        server.route("/settle", {});
        Reports sentinel;
        auto download = start(sentinel, server.url("/settle"));
        ASSERT_TRUE(EventLoopWait::until([&] { return sentinel.total() > 0; }));
    }

    // A URL of the server, of exactly that many characters.
    QString urlOfLength(qsizetype length) const
    {
        const QString prefix = server.url("/long?");
        return prefix + QString(length - prefix.size(), QLatin1Char('a'));
    }

    HttpFixtureServer server;
};

TEST_F(TavoURLDownloadTest, RequestsCarryMethodBodyAndTheTwoHeadersOnly)
{
    struct Row {
        int line;
        std::optional<QByteArray> body;
        std::optional<QByteArray> deviceIdEnvironment; // nothing: the stored identifier
        std::optional<std::string> expectedIdentifier; // nothing: no header; "stored": the file's
    };
    const QByteArray binary("\x00\x01{\"a\":1}\r\n\xff", 12);
    const Row rows[] = {
        {__LINE__, std::nullopt, std::nullopt, "stored"},
        {__LINE__, binary, std::nullopt, "stored"},          // the body byte for byte, no content type
        {__LINE__, QByteArray(), std::nullopt, "stored"},    // an empty body is still a POST
        {__LINE__, std::nullopt, QByteArray("abc-123"), "abc-123"},
        {__LINE__, QByteArray("x=1"), QByteArray(""), std::nullopt}, // no identifier: no header at all
    };
    server.route("/wire", {200, "ok"});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        setEnvironment("TAVO_DEVICE_ID", row.deviceIdEnvironment);
        Reports reports;
        const std::size_t before = server.requestCount();
        auto download = start(reports, server.url("/wire?q=1"), row.body);
        ASSERT_TRUE(EventLoopWait::until([&] { return reports.total() > 0; }));
        EXPECT_EQ(reports.successes, 1);
        EXPECT_EQ(reports.data, QByteArray("ok"));

        ASSERT_EQ(server.requestCount(), before + 1);
        const HttpFixtureServer::Request seen = server.requests().back();
        EXPECT_EQ(seen.method, row.body ? "POST" : "GET");
        EXPECT_EQ(seen.path, "/wire");
        EXPECT_EQ(seen.query, "q=1");
        EXPECT_EQ(seen.body, row.body.value_or(QByteArray()));
        EXPECT_EQ(seen.header("User-Agent"), TavoURLDownload::userAgent().toStdString());
        EXPECT_EQ(std::count_if(seen.headers.begin(), seen.headers.end(),
                                [](const auto& header) { return QByteArray::fromStdString(header.first).toLower() == "user-agent"; }),
                  1);
        EXPECT_EQ(seen.header("Content-Type"), std::nullopt);
        std::optional<std::string> expected = row.expectedIdentifier;
        if (expected == "stored")
            expected = Device::current().uniqueIdentifier(Device::IdentifierRule::kept())->toStdString();
        EXPECT_EQ(seen.header("X-TAVO-ISU"), expected);
    }
}

TEST_F(TavoURLDownloadTest, TheLedgerHasALinePerRequestIncludingRedirectHops)
{
    struct Row {
        int line;
        std::string path;
        std::optional<QByteArray> body;
        QStringList expected; // "METHOD PATH BODY-SIZE" per line
    };
    server.route("/final", {200, "ok"});
    server.redirect("/moved", "/final", 302);
    server.redirect("/kept", "/final", 307);
    const Row rows[] = {
        {__LINE__, "/final?a=1&b=%26", std::nullopt, {"GET /final 0"}},
        {__LINE__, "/final", QByteArray("12345"), {"POST /final 5"}},
        {__LINE__, "/moved", QByteArray("12345"), {"POST /moved 5", "GET /final 0"}}, // a 302 drops the body
        {__LINE__, "/kept", QByteArray("12345"), {"POST /kept 5", "POST /final 5"}},
    };
    const QString ledger = documentsPath() + QStringLiteral("/ledger.jsonl");
    setEnvironment("TAVO_LEDGER", ledger.toUtf8());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        QFile::remove(ledger);
        const std::size_t before = server.requestCount();
        Reports reports;
        auto download = start(reports, server.url(row.path), row.body);
        ASSERT_TRUE(EventLoopWait::until([&] { return reports.total() > 0; }));
        EXPECT_EQ(reports.successes, 1);

        QStringList recorded;
        QFile file(ledger);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            const QJsonObject entry = QJsonDocument::fromJson(line).object();
            recorded.append(QStringLiteral("%1 %2 %3").arg(entry.value("method").toString(), entry.value("path").toString())
                                .arg(entry.value("body").toInt()));
            EXPECT_EQ(entry.value("port").toInt(), server.port());
            EXPECT_EQ(entry.value("headers").toVariant().toStringList(),
                      (QStringList{"USER-AGENT", "X-TAVO-ISU", "Accept-Language"}));
        }
        EXPECT_EQ(recorded, row.expected);
        EXPECT_EQ(server.requestCount() - before, std::size_t(row.expected.size())) << "one line per request sent";
    }
    EXPECT_EQ(TavoLedger::line(1.5, "GET", QUrl("https://h.example/p?s=1&d%5Bcoord%5D=2"), {}, std::nullopt),
              QByteArray(R"({"body":0,"headers":["Accept-Language"],"host":"h.example","method":"GET","path":"/p",)"
                         R"("port":443,"query":["s","d[coord]"],"scheme":"https","time":1.5})"));

    // A ledger that cannot be written is reported once; the requests still go out.
    setEnvironment("TAVO_LEDGER", (documentsPath() + QStringLiteral("/missing/ledger.jsonl")).toUtf8());
    Log::Capture capture;
    for (int i = 0; i < 2; ++i) {
        Reports reports;
        auto download = start(reports, server.url("/final"));
        ASSERT_TRUE(EventLoopWait::until([&] { return reports.total() > 0; }));
        EXPECT_EQ(reports.successes, 1);
    }
    EXPECT_EQ(capture.messages().filter("cannot write the ledger").size(), 1) << capture.messages().join('\n').toStdString();
}

TEST_F(TavoURLDownloadTest, UserAgentIsBuiltFromTheDeviceAndTheLocale)
{
    // The example of a phone, and the same without a locale setting.
    EXPECT_EQ(TavoURLDownload::userAgentFor("iPhone", "iPhone OS", "2.2.1", "iPhone1,2", QStringLiteral("en_US")),
              "Mozilla/5.0 (iPhone; U; CPU iPhone OS 2_2_1 like Mac OS X; HW iPhone1,2; en_us) "
              "AppleWebKit/525.18.1 (KHTML, like Gecko) (Tavo-iSDK-20090617)");
    EXPECT_THAT(TavoURLDownload::userAgentFor("iPhone", "iPhone OS", "3.0", "iPhone1,2", std::nullopt).toStdString(),
                HasSubstr("; HW iPhone1,2; en_us) "));

    const Device& device = Device::current();
    const QString pattern = QStringLiteral("^Mozilla/5\\.0 \\(Desktop; U; CPU %1 [0-9_]+ like Mac OS X; HW %2; "
                                           "[a-z_]+\\) AppleWebKit/525\\.18\\.1 \\(KHTML, like Gecko\\) "
                                           "\\(Tavo-iSDK-20090617\\)$")
                                .arg(QRegularExpression::escape(device.systemName()),
                                     QRegularExpression::escape(device.machine()));
    EXPECT_TRUE(QRegularExpression(pattern).match(TavoURLDownload::userAgent()).hasMatch())
        << TavoURLDownload::userAgent().toStdString();
}

TEST_F(TavoURLDownloadTest, EachLoadEndsInExactlyOneReport)
{
    server.route("/ok", {200, "body"});
    server.route("/empty", {204});
    server.route("/missing", {404, "a body that must not arrive"});
    server.route("/broken", {500, "oops"});
    server.redirect("/hop1", "/hop2", 302);
    server.redirect("/hop2", "/final", 301);
    server.route("/final", {200, "last body"});
    server.redirect("/to-missing", "/missing");
    server.route("/dropped", HttpFixtureServer::Reply(200, QByteArray(1000, 'x')).droppedAfter(10));
    server.route("/dropped-at-once", HttpFixtureServer::Reply(200, QByteArray(50, 'x')).droppedAfter(0));

    struct Row {
        int line;
        std::string path;
        std::optional<QByteArray> data; // success with this body, or
        std::optional<int> errorCode;   // failure with this code
    };
    const Row rows[] = {
        {__LINE__, "/ok", QByteArray("body"), std::nullopt},
        {__LINE__, "/empty", QByteArray(), std::nullopt},
        {__LINE__, "/missing", std::nullopt, -3}, // once, and no body after it
        {__LINE__, "/broken", std::nullopt, -3},
        {__LINE__, "/hop1", QByteArray("last body"), std::nullopt}, // only the last response's body
        {__LINE__, "/to-missing", std::nullopt, -3},
        {__LINE__, "/dropped", std::nullopt, -4},
        {__LINE__, "/dropped-at-once", std::nullopt, -4},
    };
    std::vector<std::pair<int, Reports>> results;
    std::vector<std::shared_ptr<TavoURLDownload>> downloads;
    results.reserve(std::size(rows));
    for (const Row& row : rows) {
        results.emplace_back(row.line, Reports{});
        downloads.push_back(start(results.back().second, server.url(row.path)));
    }
    ASSERT_TRUE(EventLoopWait::until([&] {
        return std::all_of(results.begin(), results.end(), [](const auto& entry) { return entry.second.total() > 0; });
    }));
    settle();
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].line);
        const Reports& reports = results[i].second;
        EXPECT_EQ(reports.total(), 1);
        if (rows[i].data) {
            EXPECT_EQ(reports.successes, 1);
            EXPECT_EQ(reports.data, rows[i].data);
        } else {
            EXPECT_EQ(reports.failures, 1);
            EXPECT_EQ(reports.errorCode, rows[i].errorCode);
            EXPECT_EQ(downloads[i]->error()->domain(), "kTavoURLDownloadErrorDomain");
        }
    }
}

TEST_F(TavoURLDownloadTest, UnreachableServerFailsWithConnectionError)
{
    int freePort = 0;
    {
        HttpFixtureServer gone;
        freePort = gone.port();
    }
    Reports reports;
    auto download = start(reports, QStringLiteral("http://127.0.0.1:%1/x").arg(freePort));
    ASSERT_TRUE(EventLoopWait::until([&] { return reports.total() > 0; }));
    EXPECT_EQ(reports.failures, 1);
    EXPECT_EQ(reports.errorCode, -4);
}

TEST_F(TavoURLDownloadTest, UnusableURLsFailBeforeTheLoadReturns)
{
    struct Row {
        int line;
        QString url;
        int errorCode;
    };
    const Row rows[] = {
        {__LINE__, QString(), -1},                           // absent
        {__LINE__, QStringLiteral(" \n\t "), -1},            // nothing left after trimming
        {__LINE__, QStringLiteral("http://h/a b"), -1},      // a space inside
        {__LINE__, QStringLiteral("http://h/%zz"), -1},      // a stray per cent sign
        {__LINE__, QStringLiteral("http://h/caf\u00e9"), -1}, // outside ASCII
        // A host the text hides behind user info; the server would answer.
        {__LINE__, QStringLiteral("http://ad.example@127.0.0.1:%1/x.png").arg(server.port()), -1},
        {__LINE__, QStringLiteral("http://user:secret@127.0.0.1:%1/x.png").arg(server.port()), -1},
        {__LINE__, QStringLiteral("http://@127.0.0.1:%1/x.png").arg(server.port()), -1},
        {__LINE__, urlOfLength(TavoURLDownload::maximumURLLength + 1), -1},
        {__LINE__, urlOfLength(1000001), -1},
        {__LINE__, QStringLiteral("file:///etc/passwd"), -2}, // no HTTP connection for it
        {__LINE__, QStringLiteral("mailto:a@b.c"), -2},
        {__LINE__, QStringLiteral("/relative/path"), -2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        Reports reports;
        auto download = start(reports, row.url);
        EXPECT_EQ(reports.failures, 1) << "reported inside the load";
        EXPECT_EQ(reports.errorCode, row.errorCode);
        EXPECT_EQ(download->targetURL(), row.url.trimmed());
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(TavoURLDownloadTest, URLsUpToTheLengthLimitAreLoaded)
{
    server.route("/long", {200, "long"});
    Reports reports;
    auto download = start(reports, QStringLiteral(" ") + urlOfLength(TavoURLDownload::maximumURLLength) + "\n");
    ASSERT_TRUE(EventLoopWait::until([&] { return reports.total() > 0; }));
    EXPECT_EQ(reports.successes, 1);
    EXPECT_EQ(reports.data, QByteArray("long"));
}

TEST_F(TavoURLDownloadTest, SurroundingWhiteSpaceIsTrimmed)
{
    server.route("/trim", {200, "t"});
    Reports reports;
    const QString url = server.url("/trim");
    auto download = start(reports, QStringLiteral("  ") + url + QStringLiteral(" \r\n"));
    EXPECT_EQ(download->targetURL(), url);
    ASSERT_TRUE(EventLoopWait::until([&] { return reports.total() > 0; }));
    EXPECT_EQ(reports.successes, 1);
    EXPECT_THAT(download->description().toStdString(),
                MatchesRegex("<TavoURLDownload 0x[0-9a-f]+ identifier:\\(null\\) url:http://.*/trim>"));
}

TEST_F(TavoURLDownloadTest, DelegateMayCancelAndReleaseInsideTheCallback)
{
    server.route("/ok", {200, "body"});
    Reports reports;
    std::weak_ptr<TavoURLDownload> weak;
    {
        auto download = start(reports, server.url("/ok"));
        weak = download;
        reports.onReport = [&download](TavoURLDownload& finished) {
            finished.cancel();
            EXPECT_EQ(finished.data(), std::nullopt);
            download.reset(); // the caller's only reference
            EXPECT_EQ(finished.targetURL().endsWith(QLatin1String("/ok")), true) << "still alive in the callback";
        };
        ASSERT_TRUE(EventLoopWait::until([&] { return reports.total() > 0; }));
    }
    EXPECT_EQ(reports.successes, 1);
    RunLoop::drainPosted();
    EXPECT_TRUE(weak.expired()) << "released at the end of the turn";
}

TEST_F(TavoURLDownloadTest, CancelledOrReplacedLoadsNeverReport)
{
    server.route("/held", HttpFixtureServer::Reply(200, "late").held());
    server.route("/ok", {200, "second"});

    Reports cancelled;
    auto first = start(cancelled, server.url("/held"));
    Reports replaced;
    auto second = start(replaced, server.url("/held"));
    ASSERT_TRUE(EventLoopWait::until([&] { return server.requestCount() == 2; }));

    first->cancel();
    EXPECT_EQ(first->data(), std::nullopt);
    second->loadContentsOfURLAtString(server.url("/ok")); // replaces the held load
    ASSERT_TRUE(EventLoopWait::until([&] { return replaced.total() > 0; }));
    server.release();
    settle();

    EXPECT_EQ(cancelled.total(), 0);
    EXPECT_EQ(replaced.successes, 1);
    EXPECT_EQ(replaced.failures, 0);
    EXPECT_EQ(replaced.data, QByteArray("second"));
}

TEST_F(TavoURLDownloadTest, SixtySecondsOfSilenceOnTheClockFailTheLoad)
{
    server.route("/held", HttpFixtureServer::Reply(200, "late").held());
    Reports reports;
    auto download = start(reports, server.url("/held"));
    ASSERT_TRUE(EventLoopWait::until([&] { return server.requestCount() == 1; }));

    clock.advance(59.9);
    EXPECT_EQ(reports.total(), 0);
    clock.advance(0.1);
    EXPECT_EQ(reports.failures, 1);
    EXPECT_EQ(reports.errorCode, -4);

    server.release();
    settle();
    EXPECT_EQ(reports.total(), 1);
}

TEST_F(TavoURLDownloadTest, ATricklingBodyFailsAtTheDeadline)
{
    server.route("/trickle", HttpFixtureServer::Reply(200, QByteArray(100000, 'x')).trickled(0.02));
    Reports reports;
    auto download = start(reports, server.url("/trickle"));
    // Each step ends well within the idle time-out of the last byte.
    for (double step : {50.0, 50.0, 19.9}) {
        const qsizetype received = download->data()->size();
        ASSERT_TRUE(EventLoopWait::until([&] { return download->data() && download->data()->size() > received; }));
        clock.advance(step);
        ASSERT_EQ(reports.total(), 0);
    }
    clock.advance(0.1);
    EXPECT_EQ(reports.failures, 1);
    EXPECT_EQ(reports.errorCode, -4);
}

TEST_F(TavoURLDownloadTest, BodiesBeyondTheCapFail)
{
    const qint64 cap = TavoURLDownload::maximumBodySize;
    server.route("/at-cap", {200, QByteArray(cap, 'a')});
    server.route("/over-cap", {200, QByteArray(cap + 1, 'b')});
    Reports atCap;
    Reports overCap;
    auto fits = start(atCap, server.url("/at-cap"));
    auto tooBig = start(overCap, server.url("/over-cap"));
    ASSERT_TRUE(EventLoopWait::until([&] { return atCap.total() > 0 && overCap.total() > 0; }, 60000));
    EXPECT_EQ(atCap.successes, 1);
    EXPECT_EQ(atCap.data->size(), cap);
    EXPECT_EQ(overCap.failures, 1);
    EXPECT_EQ(overCap.errorCode, -4);
}

// A server that announces a body over the cap and then sends it slowly:
// the download fails on the announcement, without waiting for the bytes.
TEST_F(TavoURLDownloadTest, ABodyAnnouncedBeyondTheCapFailsBeforeItArrives)
{
    QTcpServer announcer;
    ASSERT_TRUE(announcer.listen(QHostAddress::LocalHost));
    QObject::connect(&announcer, &QTcpServer::newConnection, [&announcer] {
        QTcpSocket* socket = announcer.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                          + QByteArray::number(TavoURLDownload::maximumBodySize + 1) + "\r\n\r\nabc");
        });
    });
    Reports reports;
    auto download = start(reports, QStringLiteral("http://127.0.0.1:%1/announced").arg(announcer.serverPort()));
    ASSERT_TRUE(EventLoopWait::until([&] { return reports.total() > 0; }, 5000)) << "still waiting for the body";
    EXPECT_EQ(reports.failures, 1);
    EXPECT_EQ(reports.errorCode, -4);
}

TEST_F(TavoURLDownloadTest, QuittingWithADownloadInFlightLeavesNothingBehind)
{
    server.route("/static/iphone/i18n/20090617/de.strings", HttpFixtureServer::Reply(200, "\"a\" = \"b\";").held());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TAVO_STATIC_URL"), server.url(""));
    environment.insert(QStringLiteral("BOING_DOCUMENTS_DIR"), documentsPath());
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=TavoURLDownloadQuit.*")});
    ASSERT_TRUE(EventLoopWait::until([&] { return server.requestCount() == 1; }, 120000));
    writeFile(QDir(documentsPath()).filePath(QStringLiteral("quit")), {});
    ASSERT_TRUE(child.waitForFinished(120000));
    const std::string output = (child.readAllStandardOutput() + child.readAllStandardError()).toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(child.exitCode(), 0) << output; // a leak found at exit makes it non-zero under ASan
    EXPECT_THAT(output, HasSubstr("[  PASSED  ] 1 test."));
    EXPECT_THAT(output, Not(HasSubstr("Sanitizer")));
}

// Run only by the test above, in a process of its own: starts the
// localizer's table download and, once told to, returns while it runs, so
// that the program quits with the download in flight.
TEST(TavoURLDownloadQuit, DISABLED_QuitDuringTheTableDownload)
{
    // The parent's documents folder, where the quit signal appears; the
    // platform reads no environment, so the test hands it down.
    Paths::setDocumentsDirectory(qEnvironmentVariable("BOING_DOCUMENTS_DIR"));
    Defaults::standard().setObject(QVariantList{QStringLiteral("de")}, QStringLiteral("AppleLanguages"));
    TavoLocalizer::resetForTesting();
    TavoLocalizer::sharedLocalizer().downloadResourcesIfNecessary();
    const QString quitSignal = QDir(Paths::documentsDirectory()).filePath(QStringLiteral("quit"));
    ASSERT_TRUE(EventLoopWait::until([&] { return QFile::exists(quitSignal); }, 120000));
}

} // namespace
