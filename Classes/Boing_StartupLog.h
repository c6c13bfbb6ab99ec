#pragma once

#include <QObject>

// Tells how long start-up takes, counted from the start of the process, in
// two lines of the log: "first frame drawn after X s" once the screen has
// been painted for the first time, and "first banner drawn after X s" once
// it has been painted with the banner on it (never, when no ad arrives).
class Boing_StartupLog : public QObject {
public:
    // Starts watching the screen's paints; once per process.
    static void start();
    // The banner is on the screen from now on.
    static void bannerWasPlaced();
    // Seconds since the process started (10 ms steps), or since this
    // program's code first ran where the system does not tell.
    static double secondsSinceProcessStart();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Boing_StartupLog();
    void framePainted();

    bool m_frameLogged = false;
    bool m_bannerPlaced = false;
    bool m_bannerLogged = false;
};
