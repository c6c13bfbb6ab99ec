#include "SoundEffect.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

namespace {
constexpr int loadingWaitLimitMs = 3000;
}

SoundEffect::SoundEffect(const QString& path)
    : m_path(path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    m_effect = std::make_unique<QSoundEffect>();
    // Loading happens in the background; a play() before it ends starts the
    // sound as soon as it is loaded.
    m_effect->setSource(QUrl::fromLocalFile(path));
}

SoundEffect::~SoundEffect()
{
    finishLoading();
}

void SoundEffect::finishLoading()
{
    // QtMultimedia's sample cache deadlocks when the process exits while its
    // thread still loads a sample, so a sound being loaded is let finish
    // before it goes. Loading a short clip takes milliseconds; the wait is
    // capped all the same.
    if (!m_effect || m_effect->status() != QSoundEffect::Loading || !QCoreApplication::instance())
        return;
    QEventLoop loop;
    QObject::connect(m_effect.get(), &QSoundEffect::statusChanged, &loop, [&] {
        if (m_effect->status() != QSoundEffect::Loading)
            loop.quit();
    });
    QTimer::singleShot(loadingWaitLimitMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void SoundEffect::play()
{
    if (!m_effect)
        return;
    ++m_playCount;
    // Playing again while the sound plays starts it over.
    if (m_effect->isPlaying())
        m_effect->stop();
    m_effect->play();
}

void SoundEffect::noVibrate()
{
    play();
}

bool SoundEffect::isPlaying() const
{
    return m_effect && m_effect->isPlaying();
}
