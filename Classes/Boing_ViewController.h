#pragma once

#include "SoundEffect.h"

#include "platform/view/ViewController.h"
#include "tavo/ads/TavoDelegate.h"
#include "tavo/ads/TavoView.h"

#include <QPointer>
#include <QRectF>

#include <array>
#include <memory>

class Control;
class Timer;

// The main screen's controller: 24 sound slots (sound1 ... sound24), each
// played by its own button action (myAction1 ... myAction24), and the
// banner along the bottom of the screen.
//
// As the ad component's publisher it asks for an ad view once the slots are
// filled, places it at (0, 436, 320, 44) when the first ad has arrived and
// from then on asks for a fresh ad every 60 seconds. After a failed first ad
// it drops the view and asks for nothing more.
class Boing_ViewController : public ViewController, public TavoDelegate {
public:
    static constexpr int slotCount = 24;
    static constexpr double refreshInterval = 60.0;
    static inline const QRectF bannerFrame{0, 436, 320, 44};

    Boing_ViewController();
    ~Boing_ViewController() override;

    // Slot 1 to 24 (sound1 ... sound24), or nullptr before awakeFromNib or
    // for a slot number out of range.
    SoundEffect* sound(int slot) const;
    // The resource name of a slot's sound: "Clip 01" ... "Clip 24".
    static QString soundResourceName(int slot);

    // Fills the 24 slots in order, then asks for the banner.
    void awakeFromNib() override;

    // Asks the ad component for an ad view, with this controller as its
    // publisher, and holds it.
    void loadTavoBar();
    // The timer's action: asks the ad view for a fresh ad, if there is one.
    void refreshAd(Timer& timer);
    // The ad view held, or nullptr (before loadTavoBar, after a failed first ad).
    TavoView* tavoAd() const { return m_tavoAd; }
    // The refresh timer, once the first ad has arrived.
    std::shared_ptr<Timer> refreshTimer() const { return m_refreshTimer.lock(); }

    // TavoDelegate.
    std::optional<QString> publisherId() override;
    std::optional<Color> adBackgroundColor() override;
    std::optional<Color> primaryTextColor() override;
    std::optional<Color> secondaryTextColor() override;
    std::optional<bool> mayAskForLocation() override;
    void didReceiveAd(TavoView& adView) override;
    void didFailToReceiveAd(TavoView& adView) override;

    // The buttons' actions: action N plays slot N; the sender is ignored.
    void myAction1(Control& sender) { myAction(1, sender); }
    void myAction2(Control& sender) { myAction(2, sender); }
    void myAction3(Control& sender) { myAction(3, sender); }
    void myAction4(Control& sender) { myAction(4, sender); }
    void myAction5(Control& sender) { myAction(5, sender); }
    void myAction6(Control& sender) { myAction(6, sender); }
    void myAction7(Control& sender) { myAction(7, sender); }
    void myAction8(Control& sender) { myAction(8, sender); }
    void myAction9(Control& sender) { myAction(9, sender); }
    void myAction10(Control& sender) { myAction(10, sender); }
    void myAction11(Control& sender) { myAction(11, sender); }
    void myAction12(Control& sender) { myAction(12, sender); }
    void myAction13(Control& sender) { myAction(13, sender); }
    void myAction14(Control& sender) { myAction(14, sender); }
    void myAction15(Control& sender) { myAction(15, sender); }
    void myAction16(Control& sender) { myAction(16, sender); }
    void myAction17(Control& sender) { myAction(17, sender); }
    void myAction18(Control& sender) { myAction(18, sender); }
    void myAction19(Control& sender) { myAction(19, sender); }
    void myAction20(Control& sender) { myAction(20, sender); }
    void myAction21(Control& sender) { myAction(21, sender); }
    void myAction22(Control& sender) { myAction(22, sender); }
    void myAction23(Control& sender) { myAction(23, sender); }
    void myAction24(Control& sender) { myAction(24, sender); }

    // The interface file wires buttons to the actions by name ("myAction7").
    std::function<void(Control& sender)> actionNamed(const QString& name) override;

private:
    void myAction(int slot, Control& sender);
    void loadSounds();

    std::array<std::unique_ptr<SoundEffect>, slotCount> m_sounds;
    // The ad view: held here until it is placed on the screen, which then
    // owns it; m_tavoAd points at it either way.
    std::unique_ptr<TavoView> m_heldTavoAd;
    QPointer<TavoView> m_tavoAd;
    std::weak_ptr<Timer> m_refreshTimer; // kept by the run loop until invalidated
};
