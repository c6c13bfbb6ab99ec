#pragma once

class QNetworkAccessManager;

// The one network access manager of the main thread, living as long as the
// application. Callers choose the redirect policy per request (the default
// follows redirects that are no less safe).
class NetworkAccess {
public:
    // nullptr off the main thread or before the application exists.
    static QNetworkAccessManager* mainThreadManager();
};
