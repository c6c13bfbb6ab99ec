#include "HostileTest.h"

#include "platform/core/RunLoop.h"
#include "platform/view/Application.h"
#include "support/EventLoopWait.h"
#include "tavo/ads/TavoViewInternal.h"
#include "tavo/banner/TavoSingleAdView.h"
#include "tavo/service/TavoConfiguration.h"
#include "tavo/service/TavoLocalizer.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFileInfo>

#include <malloc.h>

namespace {

// The manual time a case may take, and the real time it may wait for the
// network before the manual clock is stepped.
constexpr double caseBudgetSeconds = 5;
constexpr double clockStepSeconds = 0.5;
constexpr int realWaitMs = 10000;

// One allocator arena for every thread: the figures then show what the
// program holds, not the freed memory each thread's arena keeps.
[[maybe_unused]] const int singleArena = mallopt(M_ARENA_MAX, 1);

std::string pathOf(const QString& endpoint)
{
    if (endpoint == QLatin1String("ad"))
        return "/ad_source.php";
    if (endpoint == QLatin1String("click"))
        return "/click";
    if (endpoint == QLatin1String("image"))
        return "/img/ad.png";
    if (endpoint == QLatin1String("icon"))
        return "/static/iphone/img/sms.png";
    if (endpoint == QLatin1String("strings"))
        return (TavoConfiguration::stringsTablesPath + QStringLiteral("en.strings")).toStdString();
    throw std::runtime_error("unknown endpoint " + endpoint.toStdString());
}

} // namespace

HostileTest::HostileTest()
{
    // The privacy ledger names every request the component sends.
    setEnvironment("TAVO_LEDGER", m_ledgerDirectory.filePath(QStringLiteral("ledger.jsonl")).toUtf8());
}

HostileTest::~HostileTest()
{
    adView.reset();
    server.release();
}

TavoController& HostileTest::controller() const
{
    return *static_cast<TavoViewInternal&>(*adView).controller();
}

std::vector<HostileCase> HostileTest::cases() const
{
    const QString base = server.url("");
    // HOSTILE_TABLE names another table, to play a few cases by hand.
    const QString table = qEnvironmentVariableIsSet("HOSTILE_TABLE")
        ? qEnvironmentVariable("HOSTILE_TABLE")
        : QStringLiteral(TAVO_SOURCE_DIR "/tests/hostile/cases.jsonl");
    return readHostileCases(table, base,
                            [&](const QString& name) -> QByteArray {
                                if (name == QLatin1String("text-ad"))
                                    return textReply(QString::fromLatin1(validText), QStringLiteral("sms"));
                                if (name == QLatin1String("click-reply"))
                                    return R"({"redirect_url":"sms:5550123"})";
                                if (name == QLatin1String("strings"))
                                    return "/* Labels */\n\"Ads by Tavo\" = \"Ads by Tavo\";\n\"Cancel\" = \"Cancel\";\n";
                                if (name == QLatin1String("png"))
                                    return png(38, 38, Qt::blue);
                                throw std::runtime_error("unknown valid answer " + name.toStdString());
                            });
}

void HostileTest::serveValid()
{
    // A text-message ad: its click hands one link to the desktop, so every
    // case can say what reaches the desktop, with or without the web engine.
    serveReply(textReply(QString::fromLatin1(validText), QStringLiteral("sms")));
    serveClickRedirect(QStringLiteral("sms:5550123"));
    server.route("/img/ad.png", {200, png(38, 38, Qt::blue)});
    server.route("/static/iphone/img/sms.png", {200, png(32, 32, Qt::yellow)});
}

void HostileTest::route(const QString& endpoint, const HttpFixtureServer::Reply& reply)
{
    server.route(pathOf(endpoint), reply);
}

void HostileTest::startIdle()
{
    serveValid();
    adView = TavoView::requestAdWithDelegate(&viewPublisher);
    ASSERT_TRUE(waitFor([&] { return viewPublisher.received == 1; }));
    RunLoop::drainPosted();
    idleKiB = trimmedResidentKiB();
    ASSERT_GT(idleKiB, 0) << "the resident size is read from /proc/self/status";
    QDirIterator files(documentsPath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        m_documentsAtStart.insert(files.next());
}

HostileTest::Outcome HostileTest::play(const HostileCase& hostile)
{
    Outcome outcome;
    resetForNextRow();
    serveValid();
    route(hostile.endpoint, hostile.reply);
    for (const auto& [path, reply] : hostile.extraRoutes)
        server.route(path, reply);
    const qsizetype openedBefore = Application::sharedApplication().openedURLs().size();

    const qint64 startKiB = trimmedResidentKiB();
    resetPeakMemory();
    QElapsedTimer real;
    real.start();
    const bool strings = hostile.endpoint == QLatin1String("strings");
    const int stringsRequests = requestCount(pathOf(QStringLiteral("strings")));
    if (strings)
        forgetStringsTable();
    outcome.ended = hostile.endpoint == QLatin1String("click") ? clickCycle(outcome) : freshAdCycle(outcome);
    if (strings) {
        // The table's request runs beside the ad's and may reach the server
        // after the ad has ended.
        outcome.ended = outcome.ended && EventLoopWait::until([&] {
            return requestCount(pathOf(QStringLiteral("strings"))) > stringsRequests;
        }, realWaitMs);
        readStringsTable();
    }
    outcome.realSeconds = static_cast<double>(real.elapsed()) / 1000;
    // The fixture server lives in this process and holds one copy of the
    // body while it sends it: that is not the component's.
    outcome.memoryOverIdleKiB = peakResidentKiB() - startKiB - hostile.reply.body.size() / 1024;
    for (const QUrl& url : Application::sharedApplication().openedURLs().mid(openedBefore))
        outcome.opened.append(url.toString());
    outcome.opensAsExpected = outcome.opened == hostile.opens;

    // Recovery: the valid answers again, and a fresh ad must show.
    serveValid();
    Outcome recovery;
    outcome.recovered = freshAdCycle(recovery) && controller().currentlyDisplayedAd()
        && controller().currentlyDisplayedAd()->readyForDisplay()
        && controller().currentlyDisplayedAd()->text() == QString::fromLatin1(validText);
    outcome.retainedKiB = trimmedResidentKiB() - idleKiB;
    outcome.strayFiles = strayFiles();
    outcome.filesInOwnFolders = outcome.strayFiles.isEmpty();
    outcome.offLoopback = requestsOffLoopback();
    outcome.stayedOnLoopback = outcome.offLoopback.isEmpty();
    return outcome;
}

void HostileTest::forgetStringsTable()
{
    setLanguages(QStringList {QStringLiteral("en")});
    QFile::remove(TavoLocalizer::sharedLocalizer().stringsPathForLanguage(QStringLiteral("en")));
    TavoLocalizer::resetForTesting();
}

void HostileTest::readStringsTable()
{
    // The table arrives beside the ad; a failed transfer leaves no file.
    TavoLocalizer& localizer = TavoLocalizer::sharedLocalizer();
    const QString path = localizer.stringsPathForLanguage(QStringLiteral("en"));
    EventLoopWait::until([&] { return QFileInfo::exists(path); }, 2000);
    localizer.loadStrings();
    for (const char* key : {"Ads by Tavo", "Cancel", "Whoops"})
        localizer.localizedStringForKey(QString::fromLatin1(key));
    // The next cases use no table, as the fixture does.
    TavoLocalizer::resetForTesting();
    writeFile(path, QByteArray());
}

bool HostileTest::freshAdCycle(Outcome& outcome)
{
    // The spacing of fresh ads passes and any flip ends.
    clock.advance(TavoController::minimumFreshAdInterval);
    RunLoop::drainPosted();
    adView->requestFreshAd();
    const std::shared_ptr<TavoAd> loading = controller().loadingAd();
    if (!loading)
        return false;
    const bool ended = settle([&] { return controller().loadingAd() != loading; }, outcome);
    clock.advance(1); // the flip of a shown ad ends
    RunLoop::drainPosted();
    return ended;
}

bool HostileTest::clickCycle(Outcome& outcome)
{
    TavoSingleAdView* banner = controller().bannerOnScreen();
    if (!banner || !banner->ad())
        return false;
    const std::shared_ptr<TavoAd> ad = banner->ad()->shared_from_this();
    controller().click(*banner);
    const bool ended = settle(
        [&] { return ad->state() != TavoAd::State::ReportingClick && controller().runningCleanerCount() == 0; },
        outcome);
    clock.advance(1); // the click's spinner and pulse end
    RunLoop::drainPosted();
    return ended;
}

bool HostileTest::settle(const std::function<bool()>& done, Outcome& outcome)
{
    if (EventLoopWait::until(done, realWaitMs))
        return true;
    while (outcome.manualSeconds < caseBudgetSeconds) {
        clock.advance(clockStepSeconds);
        outcome.manualSeconds += clockStepSeconds;
        RunLoop::drainPosted();
        if (EventLoopWait::until(done, 200))
            return true;
    }
    return false;
}

QStringList HostileTest::strayFiles() const
{
    // The component keeps its files below "tavo" in the documents folder.
    const QString own = documentsPath() + QStringLiteral("/tavo/");
    QStringList stray;
    QDirIterator files(documentsPath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        if (!file.startsWith(own) && !m_documentsAtStart.contains(file))
            stray.append(file);
    }
    return stray;
}

QStringList HostileTest::requestsOffLoopback()
{
    QFile ledger(m_ledgerDirectory.filePath(QStringLiteral("ledger.jsonl")));
    QStringList hosts;
    if (!ledger.open(QIODevice::ReadOnly) || !ledger.seek(m_ledgerRead))
        return hosts;
    const QByteArray lines = ledger.readAll();
    m_ledgerRead += lines.size();
    for (const QByteArray& line : lines.split('\n')) {
        if (line.isEmpty())
            continue;
        const QString host = QJsonDocument::fromJson(line).object().value(QLatin1String("host")).toString();
        if (!QHostAddress(host).isLoopback())
            hosts.append(host.isEmpty() ? QString::fromUtf8(line) : host);
    }
    return hosts;
}

namespace {

qint64 statusKiB(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A file of /proc has no size: it is read whole, not up to its end.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

} // namespace

qint64 HostileTest::residentKiB()
{
    return statusKiB("VmRSS:");
}

qint64 HostileTest::trimmedResidentKiB()
{
    // Freed memory that the allocator still holds is not the program's.
    malloc_trim(0);
    return residentKiB();
}

qint64 HostileTest::peakResidentKiB()
{
    return statusKiB("VmHWM:");
}

void HostileTest::resetPeakMemory()
{
    // "5" starts the peak resident size anew from the current one.
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}
