/*
 * Runs the tavo-preview program as a child process on replies and pictures written into a
 * temporary folder, then checks its exit code, its error text and the colours of the frames it
 * saved. TavoPreviewTest owns the folder and the helpers that write inputs, start the program and
 * read pixels back. Each test writes a reply, runs the program once (or once per row) and inspects
 * the output. TavoPreviewServerTest adds an in-process AdServer on a background thread, so
 * --server can fetch pictures from it, and builds its replies from that server's catalog.
 */
#include "AdNetworkRoutes.h"
#include "AdRoutes.h"
#include "AdServer.h"
#include "RichGallery.h"

#include "platform/core/Clock.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

using namespace testing;

namespace {

// tavo-preview run as a person runs it, on files in a folder of its own.
class TavoPreviewTest : public Test {
protected:
    // What one run left behind: exitCode stays -1 unless the program exited normally, and errors
    // holds everything it wrote to standard error, decoded as UTF-8.
    struct Run {
        int exitCode = -1;
        QString errors;
    };

    // Every input and output lives inside the temporary folder, so tests never share files and
    // QTemporaryDir removes them all when the fixture goes.
    QString path(const QString& name) const { return folder.filePath(name); }
    void write(const QString& name, const QByteArray& content) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    void writeImage(const QString& name, QSize size, QColor colour) const
    {
        // Creates any missing parent folders first, so a name such as "assets/green.png" works
        // before the assets folder exists.
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        // An ARGB image filled with one colour, so any pixel of it drawn unscaled has that colour.
        QImage image(size, QImage::Format_ARGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(path(name), "PNG"));
    }
    Run run(const QStringList& arguments) const
    {
        QProcess process;
        // The offscreen platform lets the program draw and save frames without a display; the rest
        // of the environment is passed on unchanged.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TAVO_PREVIEW), arguments);
        // Waits at most 60 seconds (60000 ms), and a run that hangs is killed instead of stalling
        // the suite.
        if (!process.waitForFinished(60000))
            process.kill();
        // A crash yields -1, so it cannot be mistaken for the exit codes 0, 1 and 2 that the tests
        // expect.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardError())};
    }
    // Loads the frame from disk on every call, so a sample always reflects the file as the program
    // wrote it.
    QColor pixel(const QString& frame, QPoint point) const { return QImage(path(frame)).pixelColor(point); }

    QTemporaryDir folder;
};

// Each of the four channels, alpha included, may differ by at most tolerance. With the default 12,
// (28, 150, 60) still counts as near green (20, 160, 60), since red is off by 8 and green by 10.
bool near(QColor actual, QColor expected, int tolerance = 12)
{
    return std::abs(actual.red() - expected.red()) <= tolerance && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance && std::abs(actual.alpha() - expected.alpha()) <= tolerance;
}

// On a mismatch, the listener prints the sampled colour in hex with alpha first.
MATCHER_P(IsNear, expected, "")
{
    *result_listener << "is " << arg.name(QColor::HexArgb).toStdString();
    return near(arg, expected);
}

// The one colour the classic banner's picture is painted in and checked for.
const QColor green(20, 160, 60);

// A full-banner picture whose URL names a host that does not exist: the
// folder serves it by its last path segment.
const QByteArray pictureReply = R"({"6":"url","8":"Green","text":"Green","jsonp_url":"http://ads.invalid/click?n=1",
"cpm_url":"http://ads.invalid/pixel","banner":"http://ads.invalid/static/iphone/banners/green.png"})";

// The --at options pair a time in seconds with the file to save, and --tap pairs a time with a
// point. The tap at 1 s hits the banner's centre (160, 22 of 320 × 44). The frame 0.05 s later
// must not be green, while the one at 2 s is green again.
TEST_F(TavoPreviewTest, AClassicReplyIsRenderedFromAFolderAndATapShowsOnlyWhileTheFingerIsDown)
{
    write("reply.json", pictureReply);
    writeImage("assets/green.png", QSize(320, 44), green);
    const Run result = run({path("reply.json"), "--assets", path("assets"), "--at", "0:" + path("0.png"), "--tap",
                            "1:160,22", "--at", "1.05:" + path("pressed.png"), "--at", "2:" + path("2.png")});
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();

    const QImage first(path("0.png"));
    EXPECT_EQ(first.size(), QSize(320, 44)) << "one pixel per point of the banner";
    // (5, 5) and (314, 38) lie near opposite corners, so together they show that the picture fills
    // the whole banner.
    EXPECT_THAT(pixel("0.png", {5, 5}), IsNear(green));
    EXPECT_THAT(pixel("0.png", {314, 38}), IsNear(green));
    EXPECT_THAT(pixel("pressed.png", {5, 5}), Not(IsNear(green))) << "the touch highlight";
    EXPECT_THAT(pixel("2.png", {5, 5}), IsNear(green)) << "the click is answered and the banner restored";
}

// A rich ad on blue: a red dot from the folder slides from x 10 to 310 in
// two seconds and stays there (its group fills forwards too).
const QByteArray slidingDotReply = R"({"6":"url","jsonp_url":"http://ads.invalid/click","markup":{
"$":{"dot":{"u":"http://ads.invalid/rich/img/dot.png"}},
"v":[{"t":"P","f":[0,0,320,44],"bgc":[0,0,1,1]},
     {"t":"i","$":"dot","f":[0,12,20,20],
      "a":[{"t":"B","kp":"position.x","vt":"F","fv":10,"tv":310,"d":2,"fm":"f","roc":false}],
      "ag":{"fm":"f","roc":false}}]}})";

// position.x runs from 10 to 310 over 2 s, so at 1 s it is 10 + 300 × 1/2 = 160. Each red row
// samples x at the animated value on y 22, which is inside the dot's rows 12 to 32. The paired
// blue row checks a place the dot must have left. At 5 s, three seconds past the end, forward fill
// keeps the dot at 310.
TEST_F(TavoPreviewTest, ARichReplysAnimationIsWhereItsClockSaysAtEachFrame)
{
    const QColor red(230, 20, 20);
    const QColor blue(0, 0, 255);
    write("reply.json", slidingDotReply);
    writeImage("assets/dot.png", QSize(20, 20), red);
    const Run result = run({path("reply.json"), "--assets", path("assets"), "--at", "0:" + path("0.png"), "--at",
                            "1:" + path("1.png"), "--at", "5:" + path("5.png")});
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();

    struct Row {
        int line;
        QString frame;
        QPoint point;
        QColor colour;
    };
    const Row rows[] = {
        {__LINE__, "0.png", {10, 22}, red}, // the animation's from value at the first drawing
        {__LINE__, "0.png", {160, 22}, blue},
        {__LINE__, "1.png", {160, 22}, red}, // half way after one second
        {__LINE__, "1.png", {10, 22}, blue},
        {__LINE__, "5.png", {310, 22}, red}, // filled forwards at the end
        {__LINE__, "5.png", {160, 22}, blue},
    };
    for (const Row& row : rows) {
        // Each row records its own __LINE__, so a failure names the row that failed.
        SCOPED_TRACE(row.line);
        EXPECT_THAT(pixel(row.frame, row.point), IsNear(row.colour));
    }
}

// Each row writes one broken reply over reply.json and runs the program against an empty assets
// folder. The program must exit with 1, give the reason on standard error and save no frame.
TEST_F(TavoPreviewTest, AReplyThatCannotBeShownExitsWithTheReason)
{
    struct Row {
        int line;
        QByteArray reply;
        QString message;
    };
    // Created empty, so the two missing-asset rows fail on a lookup inside the folder. A folder
    // that does not exist is a usage error with exit code 2 instead.
    QDir().mkpath(path("assets"));
    // The expected messages quote the folder by its canonical path, so the text matches even when
    // the temporary folder's path runs through a symbolic link.
    const Row rows[] = {
        {__LINE__, R"({"6":"url","text":"x","204":"/a.png")", "error CJSONScannerErrorDomain"}, // not terminated
        {__LINE__, R"({"6":"url","text":"x","204":"/a.png"})", "no click URL (\"jsonp_url\""},
        {__LINE__, R"({"jsonp_url":"http://x/c","text":"x","204":"/a.png"})", "no action (\"6\""},
        {__LINE__, R"({"6":"url","jsonp_url":"http://x/c","text":"x"})", "a classic reply needs a picture"},
        {__LINE__, R"({"6":"url","jsonp_url":"http://x/c","markup":{"$":[]}})", "kTavoFlexAdErrorDomain -1"},
        // The folder lacks a rich ad's asset.
        {__LINE__, QByteArray(slidingDotReply).replace("dot.png", "gone.png"),
         "the ad failed to load\ntavo-preview: not in " + QDir(path("assets")).canonicalPath() + ": /rich/img/gone.png"},
        // The folder lacks the picture: the component fails the ad.
        {__LINE__, QByteArray(pictureReply).replace("green.png", "missing.png"),
         "the ad failed to load\ntavo-preview: not in " + QDir(path("assets")).canonicalPath()
             + ": /static/iphone/banners/missing.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        write("reply.json", row.reply);
        const Run result = run({path("reply.json"), "--assets", path("assets"), "--at", "0:" + path("never.png")});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_THAT(result.errors.toStdString(), HasSubstr(row.message.toStdString()));
        // Even the frame requested at time 0 must not be written when the reply fails.
        EXPECT_FALSE(QFile::exists(path("never.png")));
    }
}

// Each argument list carries one mistake, and the program must answer each with exit code 2. The
// mistakes are: no --at at all, a time that is not a number, a negative time, a tap point with a
// single coordinate, an assets folder that does not exist, and a server URL with an ftp scheme.
// --help alone exits 0.
TEST_F(TavoPreviewTest, MistakesOnTheCommandLineAreUsageErrors)
{
    write("reply.json", pictureReply);
    for (const QStringList& arguments :
         {QStringList{path("reply.json")}, QStringList{path("reply.json"), "--at", "soon:x.png"},
          QStringList{path("reply.json"), "--at", "-1:x.png"}, QStringList{path("reply.json"), "--at", "1:x.png", "--tap", "1:5"},
          QStringList{path("reply.json"), "--at", "1:x.png", "--assets", path("none")},
          QStringList{path("reply.json"), "--at", "1:x.png", "--server", "ftp://host"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        EXPECT_EQ(run(arguments).exitCode, 2);
    }
    EXPECT_EQ(run({"--help"}).exitCode, 0);
}

// The reference ad server in-process, for --server.
class TavoPreviewServerTest : public TavoPreviewTest {
protected:
    // Starting the server in the constructor means a failure to start throws, which fails the test
    // before its body runs. On success, run() serves on its own thread while the test drives the
    // program.
    TavoPreviewServerTest()
        : m_server(options())
    {
        QString error;
        if (!m_server.start(&error))
            throw std::runtime_error(error.toStdString());
        m_thread = std::thread([this] { m_server.run(); });
    }
    // Stops the server before joining, so the thread's run call can return and join does not wait
    // on it forever.
    ~TavoPreviewServerTest() override
    {
        m_server.stop();
        m_thread.join();
    }
    // Port 0 lets the system choose a free port, which port() reports afterwards and baseURL()
    // puts into URLs. Each connection serves a single request.
    static AdServer::Options options()
    {
        AdServer::Options options;
        options.port = 0;
        options.requestsPerConnection = 1;
        return options;
    }
    QString baseURL() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.port()); }
    // The gallery ad's reply as the server hands it out.
    QByteArray galleryReply(const QString& id) const
    {
        // The catalog lookup is dereferenced, so id must name an ad in this server's catalog. The
        // reply is built with this server's base URL, so its picture URLs point back at it.
        return QJsonDocument(AdRoutes::replyFor(*m_server.adNetwork().catalog().find(id), baseURL(), 1)).toJson();
    }

private:
    AdServer m_server;
    std::thread m_thread;
};

TEST_F(TavoPreviewServerTest, AGalleryAdFromTheServerShowsItsBadgeOnlyOnceItHasGrown)
{
    // The reply's pictures are fetched from the running server through --server rather than from
    // an assets folder.
    write("beat.json", galleryReply("rich-beat"));
    const Run result = run({path("beat.json"), "--server", baseURL(), "--at", "0:" + path("0.png"), "--at",
                            "2:" + path("2.png")});
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    // The fractions scale to bytes as 0.9 × 255 = 229.5 → 230, 0.12 × 255 = 30.6 → 31 and 0.15 ×
    // 255 = 38.25 → 38.
    const QColor badgeRed(230, 31, 38); // [0.9, 0.12, 0.15]
    EXPECT_THAT(pixel("0.png", {248, 6}), Not(IsNear(badgeRed))) << "the badge grows from nothing after 1 s";
    EXPECT_THAT(pixel("2.png", {248, 6}), IsNear(badgeRed));
}

TEST_F(TavoPreviewServerTest, APictureTheServerLacksIsNamedWithTheDownloadsError)
{
    // Renaming one picture path in the reply asks the server for a file it does not have. The
    // program must name the full URL together with the download error, exit with 1 and save no
    // frame.
    write("beat.json", galleryReply("rich-beat").replace("img/drum.png", "img/no-drum.png"));
    const Run result = run({path("beat.json"), "--server", baseURL(), "--at", "0:" + path("0.png")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.errors.toStdString(),
                HasSubstr(("cannot use " + baseURL() + "/static/iphone/rich/img/no-drum.png: kTavoURLDownloadErrorDomain -3")
                              .toStdString()));
    EXPECT_FALSE(QFile::exists(path("0.png")));
}

} // namespace
