#pragma once

#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class Application;

// The options of an unattended run: screenshots of the screen and taps at
// chosen seconds after start, and a time to quit.
//
//   --screenshot SECONDS:FILE   save the 320 x 480 screen as a PNG (repeatable)
//   --tap SECONDS:X,Y           touch the screen point (X, Y), lift 0.1 s later (repeatable)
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

    // Reads the options from the command line (the first argument is the
    // program); on a mistake returns nothing and sets error to a message
    // that includes the usage.
    static std::optional<UnattendedRun> fromArguments(const QStringList& arguments, QString* error);

    const std::vector<Screenshot>& screenshots() const { return m_screenshots; }
    const std::vector<Tap>& taps() const { return m_taps; }
    std::optional<double> quitAfter() const { return m_quitAfter; }

    // Schedules everything on the run loop, counting from now.
    void start(Application& application) const;

    // Saves the screen as it is now into file (one pixel per point).
    static bool saveScreenshot(Application& application, const QString& file);

    static constexpr double tapDuration = 0.1;

private:
    std::vector<Screenshot> m_screenshots;
    std::vector<Tap> m_taps;
    std::optional<double> m_quitAfter;
};
