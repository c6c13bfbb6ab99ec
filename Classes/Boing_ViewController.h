#pragma once

#include "SoundEffect.h"

#include "platform/ViewController.h"

#include <array>
#include <memory>

class Control;

// The main screen's controller: 24 sound slots (sound1 ... sound24), each
// played by its own button action (myAction1 ... myAction24).
class Boing_ViewController : public ViewController {
public:
    static constexpr int slotCount = 24;

    Boing_ViewController();
    ~Boing_ViewController() override;

    // Slot 1 to 24 (sound1 ... sound24), or nullptr before awakeFromNib or
    // for a slot number out of range.
    SoundEffect* sound(int slot) const;
    // The resource name of a slot's sound: "Clip 01" ... "Clip 24".
    static QString soundResourceName(int slot);

    // Fills the 24 slots in order, then asks for the banner.
    void awakeFromNib() override;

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
};
