#pragma once

#include <QUrl>

class TavoITunesURLCleaner;

// Receives the one address that a store-link cleaner resolved. Main thread.
class TavoITunesURLCleanerDelegate {
public:
    virtual ~TavoITunesURLCleanerDelegate() = default;

    // The address to open: the cleaned store address, or the link the
    // cleaner was made with when it could not be resolved. The cleaner is
    // kept alive until the end of the turn, so the delegate may drop it here.
    virtual void cleaner(TavoITunesURLCleaner& cleaner, const QUrl& didGenerateURL) = 0;
};
