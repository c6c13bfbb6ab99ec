#pragma once

#include <QString>
#include <QStringList>

// After an ad failed to load: fetches each of its pictures again through
// the component's download class and says which could not be had (the
// download's error, or bytes that are no image), so that an ad writer sees
// which URL to mend. Waits in real time; main thread only.
class PreviewPictureCheck {
public:
    // One line per picture that fails, in the order given.
    static QStringList failures(const QStringList& urls);

private:
    static QString failureOf(const QString& url);
};
