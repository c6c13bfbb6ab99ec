#pragma once

#include "PreviewOptions.h"

#include "platform/core/ManualClock.h"
#include "platform/view/Touch.h"
#include "tavo/ads/TavoDelegate.h"

#include <QString>

#include <functional>
#include <memory>

class TavoAd;
class TavoViewInternal;
class Window;

// One preview run: the component's own ad view in a window the banner's
// size, its first ad requested from the preview server, then the frames and
// taps played on a manual clock that starts when the banner first appears.
//
// Network answers arrive in real time while the manual clock stands still:
// the run waits for the ad to load, and after each tap for the click report
// to be answered, before the clock moves on, so that the frames are the same
// on every run. Main thread only; the clock is the current one while the
// session lives.
class PreviewSession : public TavoDelegate {
public:
    // Real seconds the run waits for an answer of the network.
    static constexpr int networkTimeoutMs = 20000;

    explicit PreviewSession(const PreviewOptions& options);
    ~PreviewSession() override;
    PreviewSession(const PreviewSession&) = delete;
    PreviewSession& operator=(const PreviewSession&) = delete;

    // Requests the ad and waits for it; false with a message when there is
    // no banner to show.
    bool load(QString* error);
    // Plays the taps and saves the frames; false with a message when a frame
    // cannot be saved.
    bool play(QString* error);
    // Plays frames frames at 60 Hz from where the clock stands, each an
    // animation step and a drawing of the banner, and returns the main
    // thread's CPU seconds of each.
    std::vector<double> bench(int frames);

    // TavoDelegate.
    std::optional<QString> publisherId() override { return QStringLiteral("tavo-preview"); }
    void didReceiveAd(TavoView&) override { m_outcome = Outcome::Received; }
    void didFailToReceiveAd(TavoView&) override { m_outcome = Outcome::Failed; }
    std::optional<bool> mayAskForLocation() override { return false; }

private:
    enum class Outcome { Waiting, Received, Failed };

    static bool waitFor(const std::function<bool()>& done);
    void advanceTo(double seconds);
    void touch(Touch::Phase phase, const PreviewOptions::Tap& tap);
    bool saveFrame(const PreviewOptions::Frame& frame, QString* error);
    std::shared_ptr<TavoAd> adOnScreen() const;

    const PreviewOptions& m_options;
    ManualClock m_clock;
    std::unique_ptr<Window> m_window;
    TavoViewInternal* m_adView = nullptr; // owned by m_window
    Outcome m_outcome = Outcome::Waiting;
    double m_startOfBanner = 0;
};
