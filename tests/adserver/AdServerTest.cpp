/*
 * Checks the reference server's static content and its request log. It covers the string tables
 * for the component's texts in each language, the localizer downloading and reading one table, the
 * icons served as PNG, and one JSON line per request. The fixture runs on the manual clock and
 * starts the server on a free port, logging to a fresh documents directory, with the server on its
 * own thread. It sets TAVO_STATIC_URL and an en_US default locale and resets the image cache and
 * the localizer. The destructor resets the localizer again, stops the server, and restores the
 * variable and the locale.
 */
#include "AdServer.h"
#include "IconPainter.h"

#include "platform/core/Defaults.h"
#include "support/EventLoopWait.h"
#include "support/ManualClockFixture.h"
#include "support/TemporaryDocuments.h"
#include "tavo/service/TavoImageCache.h"
#include "tavo/service/TavoLocalizer.h"
#include "tavo/service/TavoStringsTableParser.h"
#include "tavo/service/TavoURLDownload.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QtGlobal>

#include <thread>

using namespace testing;

namespace {

// The texts of the ad component's user interface: every table holds them all.
const QStringList componentTexts = {
    "Ads by Tavo", "Cancel", "Ok", "Add", "Call", "Launch Safari", "Email link", "Call %@?",
    "Add %@ to your Address Book?", "Whoops", "That page is not supported.", "Couldn't connect to that page.",
    "That file can't be displayed.", "That page is too large to load.", "That page is not secure.",
    "That page could not be loaded.",
};

// English texts that name the phone's programs read as the desktop's.
const QHash<QString, QString> desktopTexts = {{"Launch Safari", "Open in Browser"}};

// The result of one fetch: succeeded and data are set on success, and errorCode on failure, which
// leaves data unset.
struct Outcome {
    bool succeeded = false;
    std::optional<QByteArray> data;
    std::optional<int> errorCode;
};

// The reference server in-process on a free port, with the ad component's
// static-content host pointed at it and a fresh documents directory.
class AdServerTest : public ManualClockTest {
protected:
    // m_documents is declared before m_server, so the temporary directory already exists when
    // options() builds the log path in this initializer.
    AdServerTest()
        : m_server(options())
    {
        QString error;
        if (!m_server.start(&error))
            throw std::runtime_error(error.toStdString());
        m_thread = std::thread([this] { m_server.run(); });
        // Any earlier TAVO_STATIC_URL is kept so that the destructor can put it back, or unset the
        // variable if there was none.
        m_savedStaticURL = qEnvironmentVariableIsSet("TAVO_STATIC_URL") ? std::optional(qgetenv("TAVO_STATIC_URL"))
                                                                         : std::nullopt;
        qputenv("TAVO_STATIC_URL", baseURL().toUtf8());
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        // Both shared services are reset so that nothing cached by an earlier test answers for
        // this one.
        TavoImageCache::resetForTesting();
        TavoLocalizer::resetForTesting();
    }

    ~AdServerTest() override
    {
        TavoLocalizer::resetForTesting(); // no download outlives this test's clock
        m_server.stop();
        m_thread.join();
        if (m_savedStaticURL)
            qputenv("TAVO_STATIC_URL", *m_savedStaticURL);
        else
            qunsetenv("TAVO_STATIC_URL");
        QLocale::setDefault(QLocale::system());
    }

    AdServer::Options options()
    {
        AdServer::Options options;
        options.port = 0;
        options.requestsPerConnection = 1;
        // The log goes into the fixture's documents directory, where LogsEveryRequestAsOneJSONLine
        // reads it back.
        options.logPath = m_documents.filePath("requests.jsonl");
        return options;
    }

    QString baseURL() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.port()); }

    Outcome fetch(const QString& path, const std::optional<QByteArray>& body = std::nullopt)
    {
        Outcome outcome;
        bool done = false;
        auto download = TavoURLDownload::create();
        download->setDelegate(this);
        download->setSuccessSelector([&](TavoURLDownload& finished) {
            outcome.succeeded = true;
            outcome.data = finished.data();
            done = true;
        });
        download->setFailureSelector([&](TavoURLDownload& finished) {
            outcome.errorCode = finished.error()->code();
            done = true;
        });
        // The log test shows that a fetch with a body is logged as POST and one without a body as
        // GET.
        download->loadContentsOfURLAtString(baseURL() + path, body);
        EXPECT_TRUE(EventLoopWait::until([&] { return done; }));
        return outcome;
    }

    TemporaryDocuments m_documents;
    AdServer m_server;
    std::thread m_thread;
    std::optional<QByteArray> m_savedStaticURL;
};

TEST_F(AdServerTest, ServesEveryComponentTextInEachLanguage)
{
    for (const QString language : {"en", "de", "fr"}) {
        SCOPED_TRACE(language.toStdString());
        // Every table must hold exactly the component's keys, each with a non-empty text.
        const Outcome outcome = fetch("/static/iphone/i18n/20090617/" + language + ".strings");
        ASSERT_TRUE(outcome.succeeded);
        const QHash<QString, QString> table = TavoStringsTableParser::parse(*outcome.data);
        QStringList keys = table.keys();
        keys.sort();
        QStringList expected = componentTexts;
        expected.sort();
        EXPECT_EQ(keys, expected);
        for (const QString& text : componentTexts) {
            EXPECT_FALSE(table.value(text).isEmpty()) << text.toStdString();
            if (language == QLatin1String("en")) {
                // English gives each key back unchanged unless desktopTexts renames it: "Launch
                // Safari" must read "Open in Browser", while "Cancel" reads "Cancel".
                EXPECT_EQ(table.value(text), desktopTexts.value(text, text));
            }
            if (text.contains(QLatin1String("%@"))) {
                // A text with a %@ placeholder must keep the placeholder in every language.
                EXPECT_TRUE(table.value(text).contains(QLatin1String("%@"))) << text.toStdString();
            }
        }
    }
    // A language with no table fails the download with error code -3.
    EXPECT_EQ(fetch("/static/iphone/i18n/20090617/es.strings").errorCode, -3);
}

TEST_F(AdServerTest, LocalizerFetchesItsTableFromTheServer)
{
    // Puts German first among the preferred languages, and the wait below expects the German table
    // to be downloaded.
    Defaults::standard().setObject(QVariantList{"de", "en"}, "AppleLanguages");
    TavoLocalizer::resetForTesting();
    TavoLocalizer& localizer = TavoLocalizer::sharedLocalizer();
    localizer.downloadResourcesIfNecessary();
    const QString path = localizer.stringsPathForLanguage("de");
    ASSERT_TRUE(EventLoopWait::until([&] { return QFileInfo(path).size() > 0; }));

    // This second reset comes after the German file is on disk, so the lookups below are answered
    // from the downloaded table.
    TavoLocalizer::resetForTesting();
    EXPECT_EQ(localizer.localizedStringForKey("Cancel"), "Abbrechen");
    EXPECT_EQ(localizer.localizedStringForKey("Call %@?"), "%@ anrufen?");
}

TEST_F(AdServerTest, ServesTheIconsAsPNG)
{
    std::map<QString, QImage> icons;
    const auto check = [&](const QString& path, const QString& name, int size) {
        SCOPED_TRACE(path.toStdString());
        const Outcome outcome = fetch(path);
        ASSERT_TRUE(outcome.succeeded);
        // The body must start with the standard PNG signature.
        EXPECT_TRUE(outcome.data->startsWith("\x89PNG"));
        const QImage image = QImage::fromData(*outcome.data, "PNG");
        EXPECT_EQ(image.size(), QSize(size, size));
        // Storing each icon in the shared cache checks that the component's cache accepts it under
        // the icon's name.
        TavoImageCache::sharedCache().storeImage(image, name);
        EXPECT_TRUE(TavoImageCache::sharedCache().imageIsInCache(name));
        icons[name] = image;
    };
    for (const QString& name : IconPainter::browserIconNames())
        check("/static/iphone/browser/" + name + ".png", name, IconPainter::browserIconSize);
    for (const QString& name : IconPainter::actionIconNames())
        check("/static/iphone/img/" + name + ".png", name, IconPainter::actionIconSize);
    // Different names must give different images; for example, back differs from its disabled
    // form.
    EXPECT_NE(icons["back"], icons["back_disable"]);
    EXPECT_NE(icons["back"], icons["forward"]);
    EXPECT_NE(icons["url"], icons["call"]);

    EXPECT_EQ(fetch("/static/iphone/img/unknown.png").errorCode, -3);
    // url is an action icon, and asking for it under the browser path fails.
    EXPECT_EQ(fetch("/static/iphone/browser/url.png").errorCode, -3);
}

TEST_F(AdServerTest, LogsEveryRequestAsOneJSONLine)
{
    // Three requests: a GET with a query, a POST of JSON text, and a POST of raw bytes.
    fetch("/static/iphone/img/url.png?size=30&x=%20");
    fetch("/click/report", QByteArray("{\"interactions\":[\"0,1,2,0.5\"]}"));
    fetch("/binary", QByteArray("\xff\x00\x01", 3));

    QFile file(m_documents.filePath("requests.jsonl"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 4); // three lines and the empty rest after the last break
    std::vector<QJsonObject> entries;
    for (int i = 0; i < 3; ++i) {
        const QJsonDocument document = QJsonDocument::fromJson(lines[i]);
        ASSERT_TRUE(document.isObject()) << lines[i].toStdString();
        entries.push_back(document.object());
    }
    // The file and the server's in-memory log must hold the same entries in the same order.
    EXPECT_EQ(entries, m_server.log().entries());

    EXPECT_EQ(entries[0]["method"].toString(), "GET");
    EXPECT_EQ(entries[0]["path"].toString(), "/static/iphone/img/url.png");
    // The query is logged apart from the path, still percent-encoded.
    EXPECT_EQ(entries[0]["query"].toString(), "size=30&x=%20");
    EXPECT_EQ(entries[0]["status"].toInt(), 200);
    EXPECT_EQ(entries[0]["body"].toString(), "");

    const QJsonObject headers = entries[1]["headers"].toObject();
    const auto header = [&](const QString& name) {
        for (auto it = headers.begin(); it != headers.end(); ++it) {
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                return it.value().toString();
        }
        return QString();
    };
    EXPECT_EQ(entries[1]["method"].toString(), "POST");
    EXPECT_EQ(entries[1]["body"].toString(), "{\"interactions\":[\"0,1,2,0.5\"]}");
    // No route answers /click/report, yet the request is still logged, with its 404 status.
    EXPECT_EQ(entries[1]["status"].toInt(), 404);
    EXPECT_EQ(header("User-Agent"), TavoURLDownload::userAgent());
    EXPECT_FALSE(header("X-TAVO-ISU").isEmpty());
    // The logged headers leave out REMOTE_ADDR.
    EXPECT_FALSE(headers.contains("REMOTE_ADDR"));

    // The bytes ff 00 01 are logged only in base64, with no body field: the 24 bits split into the
    // 6-bit groups 63, 48, 0 and 1, which read "/wAB".
    EXPECT_FALSE(entries[2].contains("body"));
    EXPECT_EQ(entries[2]["bodyBase64"].toString(), "/wAB");
}

} // namespace
