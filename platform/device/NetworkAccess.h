#pragma once

class QNetworkAccessManager;

// The one network access manager of the main thread, living as long as the
// application: it is deleted, with its running replies aborted, as the
// application's destruction begins. Callers choose the redirect policy per
// request (the default follows redirects that are no less safe, so never
// from https to http).
class NetworkAccess {
public:
    // nullptr off the main thread, before the application exists and once
    // its destruction has begun.
    static QNetworkAccessManager* mainThreadManager();
};
