#pragma once

#include "platform/base/Error.h"

#include <QWebEngineLoadingInfo>

// Turns the engine's report of a failed load into the platform's error: the
// WebView error domain and one of WebView::ErrorCode, with the engine's text
// as the message.
class WebLoadError {
public:
    static Error fromLoadingInfo(const QWebEngineLoadingInfo& info);
    // The platform code for an engine error code in its domain.
    static int code(QWebEngineLoadingInfo::ErrorDomain domain, int engineCode);
};
