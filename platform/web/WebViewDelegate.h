#pragma once

#include "platform/base/Error.h"

#include <QUrl>

class WebView;

// What a WebView tells its owner while it loads, and the owner's say over
// every navigation. All operations are optional: the defaults do nothing and
// allow every navigation.
class WebViewDelegate {
public:
    // Why a navigation starts. The values are the platform's codes.
    enum class NavigationType {
        LinkClicked = 0,
        FormSubmitted = 1,
        BackForward = 2,
        Reload = 3,
        FormResubmitted = 4,
        Other = 5,
    };

    virtual ~WebViewDelegate() = default;

    // Asked before each navigation of the page or of one of its frames
    // (isMainFrame false), loadRequest() included. Refused navigations do
    // not load and report nothing. File URLs are refused before this is
    // asked; URLs of schemes other than http, https, about, data and blob
    // never load, whatever the answer (the page cannot show them).
    virtual bool shouldStartLoad(WebView& webView, const QUrl& url, NavigationType type, bool isMainFrame)
    {
        return true;
    }
    // The page started loading.
    virtual void didStartLoad(WebView& webView) { }
    // The page finished loading; an HTTP error page that the server sent
    // (a 404 page) is a finished load too.
    virtual void didFinishLoad(WebView& webView) { }
    // The page failed to load, or stopped (code -999). The error's domain is
    // WebView::errorDomain and its code one of WebView::ErrorCode.
    virtual void didFailLoad(WebView& webView, const Error& error) { }
};
