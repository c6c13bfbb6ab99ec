/*
 * Parses command-line options that script a run with no person present, then schedules them on the
 * run loop: timed screenshots, mouse taps, key presses, typed text and a quit. fromArguments()
 * checks every value first. On the first bad value it returns nothing and puts a message plus the
 * help text in *error. start() turns each parsed entry into a RunLoop::performAfterDelay callback,
 * timed from the moment start() is called. Taps become mouse press and release events sent to the
 * view's viewport. Keys become KeyPress and KeyRelease pairs sent to the focused widget.
 * Screenshots render the application's scene into a PNG file.
 */
#include "UnattendedRun.h"

#include "Application.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "Screen.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QKeyEvent>
#include <QMetaEnum>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace {
// Keys that type a control character, as a keyboard sends them.
const std::pair<Qt::Key, const char*> typingKeys[] = {
    {Qt::Key_Return, "\r"}, {Qt::Key_Enter, "\r"},    {Qt::Key_Tab, "\t"},
    {Qt::Key_Backspace, "\b"}, {Qt::Key_Escape, "\x1b"}, {Qt::Key_Delete, "\x7f"},
};

std::optional<double> secondsFrom(const QString& text)
{
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    // Rejects non-numbers, infinity, NaN and negative values; zero is accepted.
    if (!ok || !std::isfinite(seconds) || seconds < 0)
        return std::nullopt;
    return seconds;
}

// "SECONDS:REST" -> seconds and rest.
std::optional<std::pair<double, QString>> splitTimed(const QString& value)
{
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    // A missing colon, or one at index 0 (no seconds), is rejected. Only the first colon splits,
    // so "2:a:b" gives 2 and "a:b".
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
    // "10,20" gives (10, 20); "10" and "1,2,3" are rejected.
    if (parts.size() != 2)
        return std::nullopt;
    bool okX = false;
    bool okY = false;
    const QPointF point(parts[0].toDouble(&okX), parts[1].toDouble(&okY));
    if (!okX || !okY || !std::isfinite(point.x()) || !std::isfinite(point.y()))
        return std::nullopt;
    return point;
}

void sendMouse(QGraphicsView& screen, QEvent::Type type, const QPointF& screenPoint)
{
    QWidget* viewport = screen.viewport();
    // The screen point is treated as a scene point and mapped into viewport pixels.
    const QPointF local = screen.viewportTransform().map(screenPoint);
    // A release event carries no held buttons; the Left button argument names the one released.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, viewport->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &event);
}

// A press and a release in the window with focus, as a keyboard sends them.
void sendKey(QGraphicsView* screen, const UnattendedRun::Key& key)
{
    QWidget* target = QApplication::focusWidget();
    // With no focused widget the key goes to the view itself; a view already destroyed arrives as
    // null and nothing is sent.
    if (!target)
        target = screen;
    if (!target)
        return;
    QKeyEvent press(QEvent::KeyPress, key.key, Qt::NoModifier, key.text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key.key, Qt::NoModifier, key.text);
    QCoreApplication::sendEvent(target, &release);
}
}

std::optional<UnattendedRun::Key> UnattendedRun::keyNamed(const QString& name)
{
    if (name.size() == 1)
        return keyForCharacter(name.front());
    if (name.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The name is looked up as a Qt::Key enumerator with a "Key_" prefix, so "Return" resolves to
    // Qt::Key_Return.
    const int code = QMetaEnum::fromType<Qt::Key>().keyToValue(("Key_" + name).toLatin1().constData(), &ok);
    if (!ok)
        return std::nullopt;
    // Keys that type control characters get that character as their text.
    for (const auto& [typing, text] : typingKeys) {
        if (typing == code)
            return Key{code, QString::fromLatin1(text)};
    }
    // Keys below the special range stand for the Latin-1 character they type.
    const bool printable = code >= Qt::Key_Space && code <= Qt::Key_ydiaeresis;
    // For example, "Space" gives Key_Space with the text " ". Keys outside this range, such as
    // function keys, get empty text.
    return Key{code, printable ? QString(QChar(code)).toLower() : QString()};
}

UnattendedRun::Key UnattendedRun::keyForCharacter(QChar character)
{
    // Qt key codes for letters use the uppercase code point, so 'a' and 'A' both map to Key_A,
    // while the text keeps the original case.
    const QChar upper = character.toUpper();
    const int code = upper.unicode() >= Qt::Key_Space && upper.unicode() <= Qt::Key_ydiaeresis ? upper.unicode()
                                                                                               : int(Qt::Key_unknown);
    // The first match in the table wins, so a carriage return becomes Key_Return rather than
    // Key_Enter.
    for (const auto& [typing, text] : typingKeys) {
        if (character == QLatin1Char(text[0]))
            return Key{typing, QString(character)};
    }
    // Characters outside the Latin-1 range get Key_unknown but still carry their text.
    return Key{code, QString(character)};
}

void UnattendedRun::addOptions(QCommandLineParser& parser)
{
    parser.addOptions({
        {QStringLiteral("screenshot"), QStringLiteral("Save the 320 x 480 screen as a PNG SECONDS after start (repeatable)."),
         QStringLiteral("SECONDS:FILE")},
        {QStringLiteral("tap"),
         QStringLiteral("Press the mouse at the screen point (X, Y) at SECONDS and release it 0.1 s later (repeatable)."),
         QStringLiteral("SECONDS:X,Y")},
        {QStringLiteral("key"),
         QStringLiteral("Press and release KEY (a Qt key name such as Return, Escape, Tab, "
                        "Backspace, or a single character) in the window with focus at SECONDS (repeatable)."),
         QStringLiteral("SECONDS:KEY")},
        {QStringLiteral("type"),
         QStringLiteral("Type TEXT, one key press per character, in the window with focus at SECONDS (repeatable)."),
         QStringLiteral("SECONDS:TEXT")},
        {QStringLiteral("quit-after"), QStringLiteral("Quit SECONDS after start."), QStringLiteral("SECONDS")},
    });
}

std::optional<UnattendedRun> UnattendedRun::fromArguments(const QStringList& arguments, QString* error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The Boing sound board."));
    addOptions(parser);
    const QString screenshot = QStringLiteral("screenshot");
    const QString tap = QStringLiteral("tap");
    const QString key = QStringLiteral("key");
    const QString type = QStringLiteral("type");
    const QString quitAfter = QStringLiteral("quit-after");
    const QCommandLineOption help = parser.addHelpOption();

    // Every failure, including a help request with its empty message, returns the help text after
    // the message.
    auto failWith = [&](const QString& message) -> std::optional<UnattendedRun> {
        *error = message + QStringLiteral("\n\n") + parser.helpText();
        return std::nullopt;
    };
    // parse() reports errors without exiting the process, unlike QCommandLineParser::process().
    if (!parser.parse(arguments))
        return failWith(parser.errorText());
    if (parser.isSet(help))
        return failWith(QString());
    if (!parser.positionalArguments().isEmpty())
        return failWith(QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().constFirst()));

    UnattendedRun run;
    for (const QString& value : parser.values(screenshot)) {
        const auto timed = splitTimed(value);
        // A screenshot needs a non-empty file name after the colon.
        if (!timed || timed->second.isEmpty())
            return failWith(QStringLiteral("--screenshot wants SECONDS:FILE, not \"%1\"").arg(value));
        run.m_screenshots.push_back({timed->first, timed->second});
    }
    for (const QString& value : parser.values(tap)) {
        const auto timed = splitTimed(value);
        // Both the time split and the point must parse, or the value is rejected.
        const auto point = timed ? pointFrom(timed->second) : std::nullopt;
        if (!point)
            return failWith(QStringLiteral("--tap wants SECONDS:X,Y, not \"%1\"").arg(value));
        run.m_taps.push_back({timed->first, *point});
    }
    for (const QString& value : parser.values(key)) {
        const auto timed = splitTimed(value);
        const auto named = timed ? keyNamed(timed->second) : std::nullopt;
        if (!named)
            return failWith(QStringLiteral("--key wants SECONDS:KEY (a Qt key name or one character), not \"%1\"").arg(value));
        run.m_keys.push_back({timed->first, *named});
    }
    for (const QString& value : parser.values(type)) {
        const auto timed = splitTimed(value);
        if (!timed || timed->second.isEmpty())
            return failWith(QStringLiteral("--type wants SECONDS:TEXT, not \"%1\"").arg(value));
        run.m_typings.push_back({timed->first, timed->second});
    }
    // When --quit-after is given more than once, value() returns the last one.
    if (parser.isSet(quitAfter)) {
        const auto seconds = secondsFrom(parser.value(quitAfter));
        if (!seconds)
            return failWith(QStringLiteral("--quit-after wants SECONDS, not \"%1\"").arg(parser.value(quitAfter)));
        run.m_quitAfter = seconds;
    }
    return run;
}

void UnattendedRun::start(Application& application, QGraphicsView& screen) const
{
    Application* app = &application;
    // The QPointer lets callbacks that fire later see that the view has been destroyed.
    const QPointer<QGraphicsView> view = &screen;
    for (const Screenshot& shot : m_screenshots)
        RunLoop::performAfterDelay(shot.seconds, [app, file = shot.file] { saveScreenshot(*app, file); });
    for (const Tap& tap : m_taps) {
        RunLoop::performAfterDelay(tap.seconds, [view, point = tap.point] {
            if (!view)
                return;
            sendMouse(*view, QEvent::MouseButtonPress, point);
            // The release is scheduled tapDuration after the press fires, not after start().
            RunLoop::performAfterDelay(tapDuration, [view, point] {
                if (view)
                    sendMouse(*view, QEvent::MouseButtonRelease, point);
            });
        });
    }
    for (const KeyPress& press : m_keys)
        RunLoop::performAfterDelay(press.seconds, [view, key = press.key] { sendKey(view, key); });
    for (const Typing& typing : m_typings) {
        RunLoop::performAfterDelay(typing.seconds, [view, text = typing.text] {
            // All characters of the text are sent within one callback, with no delay between them.
            for (const QChar character : text)
                sendKey(view, keyForCharacter(character));
        });
    }
    if (m_quitAfter)
        RunLoop::performAfterDelay(*m_quitAfter, [] { QCoreApplication::quit(); });
}

bool UnattendedRun::saveScreenshot(Application& application, const QString& file)
{
    const QRectF screen = Screen::mainScreen().bounds();
    // The image takes the main screen's size, and the black fill shows under any transparent parts
    // of the scene.
    QImage image(screen.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        // Renders the screen rect of the scene into an image rect of the same size at the origin,
        // at 1:1 scale.
        application.scene().render(&painter, QRectF(QPointF(), screen.size()), screen);
    }
    const QFileInfo info(file);
    // Parent directories are created first; a failure here shows up as a failed save below.
    QDir().mkpath(info.absolutePath());
    // Converting to RGB32 drops the alpha channel before writing the PNG.
    if (!image.convertToFormat(QImage::Format_RGB32).save(file, "PNG")) {
        qCWarning(lcPlatform).noquote() << QStringLiteral("Could not save the screenshot %1").arg(file);
        return false;
    }
    return true;
}
