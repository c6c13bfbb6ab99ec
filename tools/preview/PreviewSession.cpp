/*
 * Drives a headless preview on a manual clock. The constructor installs the session's clock as the
 * current one, and the destructor removes it after dropping the window and draining posted work.
 * load shows the ad view in a window and waits for the delegate to report an outcome. play then
 * replays taps and frames at seconds after the banner appeared, and bench times further frames.
 * load must succeed before play or bench, since both use m_adView.
 */
#include "PreviewSession.h"

#include "platform/core/RunLoop.h"
#include "platform/view/Application.h"
#include "platform/view/UnattendedRun.h"
#include "platform/view/ViewSnapshot.h"
#include "platform/view/Window.h"
#include "tavo/ads/TavoAd.h"
#include "tavo/ads/TavoController.h"
#include "tavo/ads/TavoViewInternal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>

#include <algorithm>

#include <time.h>

namespace {

constexpr int touchId = 1;
constexpr double frameInterval = 1.0 / 60;

// Reads the CPU time of the calling thread only, through CLOCK_THREAD_CPUTIME_ID, so time spent
// waiting and work on other threads, such as the server's, are not counted.
double threadCPUSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// One step of the run, in time order; at the same instant a touch comes
// before a frame, so that a frame shows what the touch did.
struct Step {
    double seconds;
    // The order of Kind is the tie-break at equal seconds: TouchBegan, then TouchEnded, then
    // Frame.
    enum Kind { TouchBegan, TouchEnded, Frame } kind;
    std::size_t index;
};

} // namespace

PreviewSession::PreviewSession(const PreviewOptions& options)
    : m_options(options)
{
    Clock::setCurrent(&m_clock);
}

PreviewSession::~PreviewSession()
{
    // The window and ad view go first, then posted work is drained, and only then is the clock
    // uninstalled.
    m_window.reset();
    RunLoop::drainPosted();
    Clock::setCurrent(nullptr);
}

bool PreviewSession::waitFor(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    // Spins the Qt event loop in 20 ms slices until done is true or networkTimeoutMs has passed.
    // Posted run-loop work is drained only on success.
    while (!done()) {
        if (timer.hasExpired(networkTimeoutMs))
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    RunLoop::drainPosted();
    return true;
}

bool PreviewSession::load(QString* error)
{
    const QRectF frame(QPointF(), m_options.size);
    m_window = std::make_unique<Window>(frame);
    m_window->makeKeyAndVisible();
    std::unique_ptr<TavoView> adView = TavoView::requestAdWithDelegate(this);
    // Banners take the ad view's size when they arrive.
    adView->setFrame(frame);
    // The window owns the view after addSubview, so m_adView stays valid only while m_window
    // lives.
    m_adView = static_cast<TavoViewInternal*>(m_window->addSubview(std::move(adView)));
    if (!waitFor([this] { return m_outcome != Outcome::Waiting; })) {
        *error = QStringLiteral("no answer within %1 seconds").arg(networkTimeoutMs / 1000);
        return false;
    }
    // Even a successful outcome fails here when the controller has no banner on screen.
    if (m_outcome == Outcome::Failed || !m_adView->controller()->bannerOnScreen()) {
        *error = QStringLiteral("the ad failed to load");
        return false;
    }
    // The banner appears now: its first drawing starts a rich ad's animations.
    m_startOfBanner = m_clock.now();
    ViewSnapshot::render(*m_adView, 1.0);
    return true;
}

std::shared_ptr<TavoAd> PreviewSession::adOnScreen() const
{
    return m_adView ? m_adView->controller()->currentlyDisplayedAd() : nullptr;
}

void PreviewSession::advanceTo(double seconds)
{
    // Moves the clock to the absolute instant m_startOfBanner + seconds. With the banner at 100.0,
    // the clock at 101.0 and a step at 2.5, the clock advances by 1.5.
    m_clock.advance(m_startOfBanner + seconds - m_clock.now());
    RunLoop::drainPosted();
}

void PreviewSession::touch(Touch::Phase phase, const PreviewOptions::Tap& tap)
{
    // Tap points are in the banner's coordinates and are converted to window coordinates (a
    // nullptr target view).
    const QPointF screenPoint = m_adView->convertPointToView(tap.point, nullptr);
    Application::sharedApplication().sendTouch(touchId, phase, screenPoint);
    if (phase != Touch::Phase::Ended)
        return;
    // The click report is answered before the clock moves on.
    waitFor([this] {
        const std::shared_ptr<TavoAd> ad = adOnScreen();
        return !ad || ad->state() != TavoAd::State::ReportingClick;
    });
}

bool PreviewSession::saveFrame(const PreviewOptions::Frame& frame, QString* error)
{
    const QImage image = ViewSnapshot::render(*m_adView, 1.0);
    if (image.isNull() || !image.save(frame.file, "PNG")) {
        *error = QStringLiteral("cannot write %1").arg(frame.file);
        return false;
    }
    return true;
}

bool PreviewSession::play(QString* error)
{
    std::vector<Step> steps;
    for (std::size_t i = 0; i < m_options.taps.size(); ++i) {
        // Each tap gives two steps, with the release after UnattendedRun::tapDuration; "--tap
        // 2:10,20" begins at 2 and ends at 2 + tapDuration.
        steps.push_back({m_options.taps[i].seconds, Step::TouchBegan, i});
        steps.push_back({m_options.taps[i].seconds + UnattendedRun::tapDuration, Step::TouchEnded, i});
    }
    for (std::size_t i = 0; i < m_options.frames.size(); ++i)
        steps.push_back({m_options.frames[i].seconds, Step::Frame, i});
    // stable_sort keeps command-line order among steps with the same time and kind.
    std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) {
        return a.seconds < b.seconds || (a.seconds == b.seconds && a.kind < b.kind);
    });
    for (const Step& step : steps) {
        advanceTo(step.seconds);
        switch (step.kind) {
        case Step::TouchBegan:
            touch(Touch::Phase::Began, m_options.taps[step.index]);
            break;
        case Step::TouchEnded:
            touch(Touch::Phase::Ended, m_options.taps[step.index]);
            break;
        case Step::Frame:
            // The first frame that cannot be saved stops the run; frames saved before it stay
            // written.
            if (!saveFrame(m_options.frames[step.index], error))
                return false;
            break;
        }
    }
    return true;
}

std::vector<double> PreviewSession::bench(int frames)
{
    std::vector<double> seconds;
    seconds.reserve(std::size_t(frames));
    // Each frame advances the clock by 1/60 s from where it stands, drains posted work and
    // renders. Only the thread CPU time of those three steps is recorded, one value per frame, in
    // frame order.
    for (int i = 0; i < frames; ++i) {
        const double start = threadCPUSeconds();
        m_clock.advance(frameInterval);
        RunLoop::drainPosted();
        const QImage image = ViewSnapshot::render(*m_adView, 1.0);
        seconds.push_back(threadCPUSeconds() - start);
    }
    return seconds;
}
