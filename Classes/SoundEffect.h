#pragma once

#include <QString>

#include <memory>

class QSoundEffect;

// One short sound file, registered once when the object is made and played
// on demand. play() starts the sound and returns at once. A file that cannot
// be found or played stays silent, and nothing is reported.
class SoundEffect {
public:
    // initWithContentsOfFile:
    explicit SoundEffect(const QString& path);
    ~SoundEffect();
    SoundEffect(const SoundEffect&) = delete;
    SoundEffect& operator=(const SoundEffect&) = delete;

    void play();
    // The same as play().
    void noVibrate();

    // Whether the file was registered (it exists and is a file); a
    // registered sound may still turn out unplayable when it is decoded.
    bool isRegistered() const { return m_effect != nullptr; }
    // How many times play() handed the sound to the audio system.
    int playCount() const { return m_playCount; }
    // Whether the sound is playing now (also true on a machine without an
    // audio device, whose output simply goes nowhere).
    bool isPlaying() const;
    QString path() const { return m_path; }
    // The audio system's object, or nullptr for an unregistered sound.
    QSoundEffect* effect() const { return m_effect.get(); }

private:
    void finishLoading();

    QString m_path;
    std::unique_ptr<QSoundEffect> m_effect;
    int m_playCount = 0;
};
