#include "UnattendedRun.h"

#include "Application.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "Screen.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace {
// Tap fingers get ids far from the mouse's and the touch screen's.
constexpr int firstTapTouchId = 1'000'000;

std::optional<double> secondsFrom(const QString& text)
{
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds < 0)
        return std::nullopt;
    return seconds;
}

// "SECONDS:REST" -> seconds and rest.
std::optional<std::pair<double, QString>> splitTimed(const QString& value)
{
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return std::nullopt;
    const auto seconds = secondsFrom(value.left(colon));
    if (!seconds)
        return std::nullopt;
    return std::make_pair(*seconds, value.mid(colon + 1));
}

std::optional<QPointF> pointFrom(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return std::nullopt;
    bool okX = false;
    bool okY = false;
    const QPointF point(parts[0].toDouble(&okX), parts[1].toDouble(&okY));
    if (!okX || !okY || !std::isfinite(point.x()) || !std::isfinite(point.y()))
        return std::nullopt;
    return point;
}
}

std::optional<UnattendedRun> UnattendedRun::fromArguments(const QStringList& arguments, QString* error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The Boing sound board."));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Save the 320 x 480 screen as a PNG SECONDS after start (repeatable)."),
                                        QStringLiteral("SECONDS:FILE"));
    const QCommandLineOption tap(QStringLiteral("tap"),
                                 QStringLiteral("Touch the screen point (X, Y) at SECONDS and lift 0.1 s later (repeatable)."),
                                 QStringLiteral("SECONDS:X,Y"));
    const QCommandLineOption quitAfter(QStringLiteral("quit-after"), QStringLiteral("Quit SECONDS after start."),
                                       QStringLiteral("SECONDS"));
    parser.addOptions({screenshot, tap, quitAfter});
    const QCommandLineOption help = parser.addHelpOption();

    auto failWith = [&](const QString& message) -> std::optional<UnattendedRun> {
        *error = message + QStringLiteral("\n\n") + parser.helpText();
        return std::nullopt;
    };
    if (!parser.parse(arguments))
        return failWith(parser.errorText());
    if (parser.isSet(help))
        return failWith(QString());
    if (!parser.positionalArguments().isEmpty())
        return failWith(QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().constFirst()));

    UnattendedRun run;
    for (const QString& value : parser.values(screenshot)) {
        const auto timed = splitTimed(value);
        if (!timed || timed->second.isEmpty())
            return failWith(QStringLiteral("--screenshot wants SECONDS:FILE, not \"%1\"").arg(value));
        run.m_screenshots.push_back({timed->first, timed->second});
    }
    for (const QString& value : parser.values(tap)) {
        const auto timed = splitTimed(value);
        const auto point = timed ? pointFrom(timed->second) : std::nullopt;
        if (!point)
            return failWith(QStringLiteral("--tap wants SECONDS:X,Y, not \"%1\"").arg(value));
        run.m_taps.push_back({timed->first, *point});
    }
    if (parser.isSet(quitAfter)) {
        const auto seconds = secondsFrom(parser.value(quitAfter));
        if (!seconds)
            return failWith(QStringLiteral("--quit-after wants SECONDS, not \"%1\"").arg(parser.value(quitAfter)));
        run.m_quitAfter = seconds;
    }
    return run;
}

void UnattendedRun::start(Application& application) const
{
    Application* app = &application;
    for (const Screenshot& shot : m_screenshots)
        RunLoop::performAfterDelay(shot.seconds, [app, file = shot.file] { saveScreenshot(*app, file); });
    int touchId = firstTapTouchId;
    for (const Tap& tap : m_taps) {
        const int id = touchId++;
        RunLoop::performAfterDelay(tap.seconds, [app, id, point = tap.point] {
            app->sendTouch(id, Touch::Phase::Began, point);
            RunLoop::performAfterDelay(tapDuration, [app, id, point] { app->sendTouch(id, Touch::Phase::Ended, point); });
        });
    }
    if (m_quitAfter)
        RunLoop::performAfterDelay(*m_quitAfter, [] { QCoreApplication::quit(); });
}

bool UnattendedRun::saveScreenshot(Application& application, const QString& file)
{
    const QRectF screen = Screen::mainScreen().bounds();
    QImage image(screen.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        application.scene().render(&painter, QRectF(QPointF(), screen.size()), screen);
    }
    const QFileInfo info(file);
    QDir().mkpath(info.absolutePath());
    if (!image.convertToFormat(QImage::Format_RGB32).save(file, "PNG")) {
        Log::write(QStringLiteral("Could not save the screenshot %1").arg(file));
        return false;
    }
    return true;
}
