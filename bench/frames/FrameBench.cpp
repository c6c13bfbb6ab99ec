// The CPU time of each paint of the sound board with its banner, headless,
// on a manual clock advanced one 60 Hz frame at a time, during the flip
// that brings in the minute's new banner, then during the pulse and the
// spinner of a tap on that banner (when the click opens the in-app browser
// within that half second, its page's frames count with the spinner's). The same areas are then painted
// by a bare Qt scene (a background and a line of text), and the medians and
// their ratio are printed. The banners come from the reference ad server,
// run in-process on a free loopback port.
#include "Classes/Boing_AppDelegate.h"
#include "Classes/Boing_ViewController.h"

#include "AdServer.h"
#include "platform/animation/FlipTransitionEffect.h"
#include "platform/core/ManualClock.h"
#include "platform/view/Application.h"
#include "platform/view/InterfaceFile.h"
#include "platform/view/ScreenView.h"
#include "tavo/banner/TavoSingleAdView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {
constexpr double frame = 1.0 / 60;

double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

struct Paint {
    QRegion region;
    double milliseconds;
};

// The program's screen at one pixel per point, timing each paint.
class TimedScreen : public ScreenView {
public:
    using ScreenView::ScreenView;
    std::vector<Paint> paints;

protected:
    void resizeEvent(QResizeEvent* event) override { QGraphicsView::resizeEvent(event); }
    void paintEvent(QPaintEvent* event) override
    {
        const double start = threadCpuMilliseconds();
        ScreenView::paintEvent(event);
        paints.push_back({event->region(), threadCpuMilliseconds() - start});
    }
};

// The same kind of view over a bare scene, timed the same way.
class TimedBareView : public QGraphicsView {
public:
    using QGraphicsView::QGraphicsView;
    std::vector<double> milliseconds;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const double start = threadCpuMilliseconds();
        QGraphicsView::paintEvent(event);
        milliseconds.push_back(threadCpuMilliseconds() - start);
    }
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Runs the event loop in real time until done() or seconds pass.
bool pumpUntil(const std::function<bool()>& done, double seconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > seconds * 1000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

int bannerCount(QGraphicsScene& scene)
{
    int count = 0;
    for (QGraphicsItem* item : scene.items())
        count += dynamic_cast<TavoSingleAdView*>(item) != nullptr;
    return count;
}

bool flipShowing(QGraphicsScene& scene)
{
    for (QGraphicsItem* item : scene.items()) {
        if (auto* object = item->toGraphicsObject(); object && qobject_cast<FlipTransitionEffect*>(object->graphicsEffect()))
            return true;
    }
    return false;
}

// Plays frames on the clock while animating() and returns their paints.
std::vector<Paint> playFrames(ManualClock& clock, TimedScreen& screen, const std::function<bool()>& animating,
                              int maximumFrames)
{
    screen.paints.clear();
    for (int i = 0; i < maximumFrames && animating(); ++i) {
        clock.advance(frame);
        QCoreApplication::processEvents();
    }
    return std::move(screen.paints);
}

// A press and a release on the banner, as a mouse sends them.
void tapBanner(QGraphicsView& screen)
{
    const QPointF point(160, 458);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, point, screen.viewport()->mapToGlobal(point), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(screen.viewport(), &event);
    }
}

// The same regions painted by a bare scene: a background and some text.
std::vector<double> bareCosts(const std::vector<Paint>& paints)
{
    QGraphicsScene scene(0, 0, 320, 480);
    scene.setItemIndexMethod(QGraphicsScene::NoIndex);
    scene.addRect(0, 0, 320, 480, Qt::NoPen, QColor(40, 40, 40));
    scene.addRect(0, 436, 320, 44, Qt::NoPen, QColor(200, 30, 30));
    scene.addSimpleText(QStringLiteral("A line of banner text"))->setPos(50, 450);
    TimedBareView view(&scene);
    view.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(320, 480);
    view.show();
    QCoreApplication::processEvents();
    view.milliseconds.clear();
    for (const Paint& paint : paints)
        view.viewport()->repaint(paint.region);
    return view.milliseconds;
}

void report(const char* name, const std::vector<Paint>& paints)
{
    std::vector<double> costs;
    double area = 0;
    for (const Paint& paint : paints) {
        costs.push_back(paint.milliseconds);
        for (const QRect& rect : paint.region)
            area += double(rect.width()) * rect.height();
    }
    const double ours = median(costs);
    const double bare = median(bareCosts(paints));
    std::printf("%-8s %3zu paints  median %.3f ms  (bare scene %.3f ms, ratio %.2f)  mean area %.0f px\n", name,
                paints.size(), ours, bare, bare > 0 ? ours / bare : 0.0, paints.empty() ? 0.0 : area / paints.size());
}
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir documents;
    QApplication qtApplication(argc, argv);
    AdServer::Options options;
    options.port = 0;
    AdServer server(options);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "bench_frames: %s\n", qPrintable(error));
        return 1;
    }
    std::thread serving([&server] { server.run(); });
    const QByteArray base = "http://127.0.0.1:" + QByteArray::number(server.port());
    qputenv("TAVO_AD_SERVER_URL", base + "/ad_source.php");
    qputenv("TAVO_STATIC_URL", base);
    qputenv("BOING_DOCUMENTS_DIR", documents.path().toUtf8());
    qputenv("BOING_RESOURCES_DIR", BOING_BUNDLE_DIR);
    qputenv("BOING_LOCATION_SOURCE", "none");
    Boing_AppDelegate::configurePlatformFromEnvironment();
    InterfaceFile::registerClass<Boing_AppDelegate>(QStringLiteral("Boing_AppDelegate"));
    InterfaceFile::registerClass<Boing_ViewController>(QStringLiteral("Boing_ViewController"));

    ManualClock clock;
    Clock::setCurrent(&clock);
    int status = 1;
    {
        Application& application = Application::sharedApplication();
        QGraphicsScene& scene = application.scene();
        if (application.launch()) {
            TimedScreen screen(scene);
            screen.resize(320, 480);
            screen.show();
            if (pumpUntil([&] { return bannerCount(scene) > 0; }, 10)) {
                playFrames(clock, screen, [] { return true; }, 120); // the banner settles
                clock.advance(60 - clock.now()); // the minute's refresh
                if (pumpUntil([&] { return flipShowing(scene); }, 10)) {
                    report("flip", playFrames(clock, screen, [&] { return flipShowing(scene); }, 180));
                    playFrames(clock, screen, [] { return true; }, 30);
                    tapBanner(screen);
                    report("pulse", playFrames(clock, screen, [] { return true; }, 18));
                    report("spinner", playFrames(clock, screen, [] { return true; }, 30));
                    status = 0;
                }
            }
            if (status)
                std::fprintf(stderr, "bench_frames: no banner arrived\n");
        }
        delete &application;
    }
    Clock::setCurrent(nullptr);
    server.stop();
    serving.join();
    return status;
}
