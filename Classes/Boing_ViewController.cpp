#include "Boing_ViewController.h"

#include "platform/Bundle.h"

#include <QHash>

Boing_ViewController::Boing_ViewController() = default;

Boing_ViewController::~Boing_ViewController() = default;

SoundEffect* Boing_ViewController::sound(int slot) const
{
    if (slot < 1 || slot > slotCount)
        return nullptr;
    return m_sounds[std::size_t(slot - 1)].get();
}

QString Boing_ViewController::soundResourceName(int slot)
{
    return QStringLiteral("Clip %1").arg(slot, 2, 10, QLatin1Char('0'));
}

void Boing_ViewController::awakeFromNib()
{
    // Deliberately not the base class's awakeFromNib.
    loadSounds();
    // BANNER: the ad component's loadTavoBar() is called here, after the 24
    // slots are filled and before the screen goes into the window. It comes
    // with the ad component.
}

void Boing_ViewController::loadSounds()
{
    for (int slot = 1; slot <= slotCount; ++slot) {
        // A sound missing from the bundle gets an empty path: a silent slot.
        const QString path = Bundle::main().pathForResource(soundResourceName(slot), QStringLiteral("wav")).value_or(QString());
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
    return [this, action](Control& sender) { (this->*action)(sender); };
}
