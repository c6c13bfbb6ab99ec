#include "WebLoadError.h"

#include "WebView.h"

#include <map>

namespace {
// The engine's network error codes (negative), as its network stack numbers
// them, and what the platform calls each.
const std::map<int, int>& connectionCodes()
{
    static const std::map<int, int> codes = {
        {-3, WebView::Cancelled},                 // aborted
        {-6, WebView::FileDoesNotExist},          // file not found
        {-7, WebView::TimedOut},                  // timed out
        {-8, WebView::DataLengthExceedsMaximum},  // file too big
        {-100, WebView::NetworkConnectionLost},   // connection closed
        {-101, WebView::NetworkConnectionLost},   // connection reset
        {-102, WebView::CannotConnectToHost},     // connection refused
        {-103, WebView::NetworkConnectionLost},   // connection aborted
        {-104, WebView::CannotConnectToHost},     // connection failed
        {-105, WebView::CannotFindHost},          // name not resolved
        {-106, WebView::NotConnectedToInternet},  // internet disconnected
        {-107, WebView::SecureConnectionFailed},  // SSL protocol error
        {-109, WebView::CannotConnectToHost},     // address unreachable
        {-113, WebView::SecureConnectionFailed},  // SSL version or cipher mismatch
        {-118, WebView::TimedOut},                // connection timed out
        {-137, WebView::CannotFindHost},          // name resolution failed
        {-300, WebView::BadURL},                  // invalid URL
        {-301, WebView::UnsupportedURL},          // disallowed URL scheme
        {-302, WebView::UnsupportedURL},          // unknown URL scheme
        {-324, WebView::NetworkConnectionLost},   // empty response
    };
    return codes;
}

int certificateCode(int engineCode)
{
    switch (engineCode) {
    case -201: // date invalid
        return WebView::ServerCertificateHasBadDate;
    case -202: // authority invalid
        return WebView::ServerCertificateHasUnknownRoot;
    default:
        return WebView::ServerCertificateUntrusted;
    }
}
}

Error WebLoadError::fromLoadingInfo(const QWebEngineLoadingInfo& info)
{
    return Error(WebView::errorDomain, code(info.errorDomain(), info.errorCode()), info.errorString());
}

int WebLoadError::code(QWebEngineLoadingInfo::ErrorDomain domain, int engineCode)
{
    switch (domain) {
    case QWebEngineLoadingInfo::ConnectionErrorDomain:
    case QWebEngineLoadingInfo::DnsErrorDomain:
    case QWebEngineLoadingInfo::InternalErrorDomain: {
        const auto found = connectionCodes().find(engineCode);
        return found != connectionCodes().end() ? found->second : WebView::Unknown;
    }
    case QWebEngineLoadingInfo::CertificateErrorDomain:
        return certificateCode(engineCode);
    default:
        return WebView::Unknown;
    }
}
