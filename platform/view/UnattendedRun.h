#pragma once

#include <QPointF>
#include <QString>
#include <QStringList>

class QCommandLineParser;

#include <optional>
#include <vector>

class Application;
class QGraphicsView;

// The options of an unattended run: screenshots of the screen, taps and
// keys at chosen seconds after start, and a time to quit. Taps and keys
// reach the screen's window as a person's mouse and keyboard would.
//
//   --screenshot SECONDS:FILE   save the 320 x 480 screen as a PNG (repeatable)
//   --tap SECONDS:X,Y           press the mouse at the screen point (X, Y), release 0.1 s later (repeatable)
//   --key SECONDS:KEY           press and release KEY, a Qt key name (Return, Escape, Tab,
//                               Backspace...) or a single character, in the window with focus (repeatable)
//   --type SECONDS:TEXT         type TEXT, one key press per character, in the window with focus (repeatable)
//   --quit-after SECONDS        quit
class UnattendedRun {
public:
    struct Screenshot {
        double seconds;
        QString file;
    };
    struct Tap {
        double seconds;
        QPointF point;
    };
    // One key: its Qt::Key code and the text it types (empty for keys that
    // type nothing, such as the arrows).
    struct Key {
        int key;
        QString text;
        bool operator==(const Key&) const = default;
    };
    struct KeyPress {
        double seconds;
        Key key;
    };
    struct Typing {
        double seconds;
        QString text;
    };

    // Reads the options from the command line (the first argument is the
    // program); on a mistake returns nothing and sets error to a message
    // that includes the usage.
    static std::optional<UnattendedRun> fromArguments(const QStringList& arguments, QString* error);
    // Adds the options fromArguments() reads, for a program's own usage text.
    static void addOptions(QCommandLineParser& parser);

    const std::vector<Screenshot>& screenshots() const { return m_screenshots; }
    const std::vector<Tap>& taps() const { return m_taps; }
    const std::vector<KeyPress>& keys() const { return m_keys; }
    const std::vector<Typing>& typings() const { return m_typings; }
    std::optional<double> quitAfter() const { return m_quitAfter; }

    // The key a --key names: "Return" (any Qt::Key without its "Key_"
    // prefix, case as Qt spells it) or a single character. nullopt for
    // anything else.
    static std::optional<Key> keyNamed(const QString& name);
    // The key that types character.
    static Key keyForCharacter(QChar character);

    // Schedules everything on the run loop, counting from now. Taps are
    // mouse events on screen's viewport; keys go to the application's
    // focus widget (the screen when none has focus).
    void start(Application& application, QGraphicsView& screen) const;

    // Saves the screen as it is now into file (one pixel per point).
    static bool saveScreenshot(Application& application, const QString& file);

    static constexpr double tapDuration = 0.1;

private:
    std::vector<Screenshot> m_screenshots;
    std::vector<Tap> m_taps;
    std::vector<KeyPress> m_keys;
    std::vector<Typing> m_typings;
    std::optional<double> m_quitAfter;
};
