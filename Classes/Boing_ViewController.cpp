/*
 * Fills 24 sound slots from the bundle, and an action named myActionN plays slot N. It also runs
 * the banner: an ad view is requested with this controller as publisher and held until the first
 * ad arrives, then handed to the screen. Each arrived ad restarts a repeating timer that asks for
 * a fresh ad. m_heldTavoAd owns the view only until it is placed, while m_tavoAd points at it
 * throughout.
 */
#include "Boing_ViewController.h"

#include "Boing_StartupLog.h"

#include "platform/core/Bundle.h"
#include "platform/core/Timer.h"
#include "tavo/ads/TavoView.h"

#include <QHash>

Boing_ViewController::Boing_ViewController() = default;

Boing_ViewController::~Boing_ViewController()
{
    // The timer's action captures this, so the timer is stopped before the controller goes.
    if (const std::shared_ptr<Timer> timer = m_refreshTimer.lock())
        timer->invalidate();
    // The ad view points at this controller as its publisher: it goes first,
    // from the screen too.
    if (m_tavoAd && m_tavoAd->superview())
        std::unique_ptr<View> gone = m_tavoAd->removeFromSuperview();
    // A view that was never placed is still held and is destroyed here; a placed one went just
    // above, with the pointer removeFromSuperview returned.
    m_heldTavoAd.reset();
}

SoundEffect* Boing_ViewController::sound(int slot) const
{
    // Slots are 1-based: slot 24 reads m_sounds[23], and slots 0 or 25 give nullptr.
    if (slot < 1 || slot > slotCount)
        return nullptr;
    return m_sounds[std::size_t(slot - 1)].get();
}

QString Boing_ViewController::soundResourceName(int slot)
{
    // The number is two digits wide and padded with '0': slot 7 gives "Clip 07".
    return QStringLiteral("Clip %1").arg(slot, 2, 10, QLatin1Char('0'));
}

void Boing_ViewController::awakeFromNib()
{
    // Deliberately not the base class's awakeFromNib.
    loadSounds();
    // The banner is asked for only after every slot is filled.
    loadTavoBar();
}

// ---- The banner ----

void Boing_ViewController::loadTavoBar()
{
    m_heldTavoAd = TavoView::requestAdWithDelegate(this);
    // QPointer empties itself if the view is destroyed elsewhere.
    m_tavoAd = m_heldTavoAd.get();
}

void Boing_ViewController::refreshAd(Timer&)
{
    if (m_tavoAd)
        m_tavoAd->requestFreshAd();
}

std::optional<QString> Boing_ViewController::publisherId()
{
    return QStringLiteral("a3f07c19e52b846");
}

std::optional<Color> Boing_ViewController::adBackgroundColor()
{
    return Color::colorWithRed(1.0, 0.0, 0.0, 1.0);
}

std::optional<Color> Boing_ViewController::primaryTextColor()
{
    return Color::colorWithRed(1.0, 1.0, 1.0, 1.0);
}

std::optional<Color> Boing_ViewController::secondaryTextColor()
{
    return Color::colorWithRed(0.0, 0.0, 0.0, 1.0);
}

std::optional<bool> Boing_ViewController::mayAskForLocation()
{
    return false;
}

void Boing_ViewController::didReceiveAd(TavoView&)
{
    if (!m_tavoAd)
        return;
    m_tavoAd->setFrame(bannerFrame);
    // The first ad moves ownership to the screen; later ads, from refreshes, find nothing held and
    // pass only the pointer.
    if (m_heldTavoAd)
        view()->addSubview(std::move(m_heldTavoAd));
    else
        view()->addSubview(m_tavoAd.data());
    // Each arrived ad restarts the 60-second repeating timer, so only one runs at a time.
    if (const std::shared_ptr<Timer> timer = m_refreshTimer.lock())
        timer->invalidate();
    m_refreshTimer = Timer::scheduled(refreshInterval, true, [this](Timer& timer) { refreshAd(timer); });
    // This is called on every arrival; the log reports only the first.
    Boing_StartupLog::bannerWasPlaced();
}

void Boing_ViewController::didFailToReceiveAd(TavoView&)
{
    // The view stays wherever it is; this controller only lets go of it.
    m_heldTavoAd.reset();
    // With the pointer cleared, later timer ticks do nothing in refreshAd.
    m_tavoAd = nullptr;
}

void Boing_ViewController::loadSounds()
{
    for (int slot = 1; slot <= slotCount; ++slot) {
        // A sound missing from the bundle gets an empty path: a silent slot.
        const QString path = Bundle::main().pathForResource(soundResourceName(slot), QStringLiteral("wav")).value_or(QString());
        // Every slot gets an object, so after loading sound() is non-null for 1 to 24, even for
        // missing files.
        m_sounds[std::size_t(slot - 1)] = std::make_unique<SoundEffect>(path);
    }
}

void Boing_ViewController::myAction(int slot, Control&)
{
    if (SoundEffect* effect = sound(slot))
        effect->play();
}

std::function<void(Control& sender)> Boing_ViewController::actionNamed(const QString& name)
{
    using Action = void (Boing_ViewController::*)(Control&);
    // The table is built on the first call and shared by all controllers; it holds member
    // pointers, not bound objects.
    static const QHash<QString, Action> actions = {
        {QStringLiteral("myAction1"), &Boing_ViewController::myAction1},
        {QStringLiteral("myAction2"), &Boing_ViewController::myAction2},
        {QStringLiteral("myAction3"), &Boing_ViewController::myAction3},
        {QStringLiteral("myAction4"), &Boing_ViewController::myAction4},
        {QStringLiteral("myAction5"), &Boing_ViewController::myAction5},
        {QStringLiteral("myAction6"), &Boing_ViewController::myAction6},
        {QStringLiteral("myAction7"), &Boing_ViewController::myAction7},
        {QStringLiteral("myAction8"), &Boing_ViewController::myAction8},
        {QStringLiteral("myAction9"), &Boing_ViewController::myAction9},
        {QStringLiteral("myAction10"), &Boing_ViewController::myAction10},
        {QStringLiteral("myAction11"), &Boing_ViewController::myAction11},
        {QStringLiteral("myAction12"), &Boing_ViewController::myAction12},
        {QStringLiteral("myAction13"), &Boing_ViewController::myAction13},
        {QStringLiteral("myAction14"), &Boing_ViewController::myAction14},
        {QStringLiteral("myAction15"), &Boing_ViewController::myAction15},
        {QStringLiteral("myAction16"), &Boing_ViewController::myAction16},
        {QStringLiteral("myAction17"), &Boing_ViewController::myAction17},
        {QStringLiteral("myAction18"), &Boing_ViewController::myAction18},
        {QStringLiteral("myAction19"), &Boing_ViewController::myAction19},
        {QStringLiteral("myAction20"), &Boing_ViewController::myAction20},
        {QStringLiteral("myAction21"), &Boing_ViewController::myAction21},
        {QStringLiteral("myAction22"), &Boing_ViewController::myAction22},
        {QStringLiteral("myAction23"), &Boing_ViewController::myAction23},
        {QStringLiteral("myAction24"), &Boing_ViewController::myAction24},
    };
    const auto found = actions.constFind(name);
    if (found == actions.constEnd())
        return {};
    const Action action = *found;
    // The returned function captures this and must not be called after the controller is gone;
    // "myAction7" ends in myAction(7, sender).
    return [this, action](Control& sender) { (this->*action)(sender); };
}
