#include "SoundEffect.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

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

SoundEffect::~SoundEffect() = default;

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
