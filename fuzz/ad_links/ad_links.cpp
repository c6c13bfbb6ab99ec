// Links and paths that come from ad replies and click responses: the ad's
// image path on the static-content host, store links to be cleaned, and
// query text. The first byte picks the function, the rest is UTF-8 text.
// Each result must keep its promise whatever the text: an image path stays
// on the static-content host, a cleaned store link is a plain http address
// on the store's main host, escaped query values hold only URL characters,
// none that separates parameters, and decode back to the text.
#include "tavo/ads/TavoAdRequest.h"
#include "tavo/service/TavoConfiguration.h"
#include "tavo/service/TavoITunesURLCleaner.h"
#include "tavo/service/TavoStoreHosts.h"

#include <QCoreApplication>
#include <QUrl>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool promise)
{
    if (!promise)
        std::abort();
}

void imagePath(const QString& text)
{
    const QUrl base(TavoConfiguration::staticContentURL());
    const QUrl url(TavoAdRequest::staticContentURLForPath(text));
    check(url.scheme() == base.scheme() && url.host() == base.host() && url.port() == base.port());
    check(url.userInfo().isEmpty());
}

void storeLink(const QString& text)
{
    const QUrl cleaned = TavoITunesURLCleaner::cleanITunesURLWithURL(QUrl(text));
    check(cleaned.scheme() == QLatin1String("http"));
    check(cleaned.host() == TavoStoreHosts::current().mainHost());
    check(cleaned.port() == -1 && cleaned.userInfo().isEmpty() && !cleaned.hasFragment());
}

void queryText(const QString& text)
{
    const QString escaped = TavoAdRequest::escapedQueryValue(text);
    for (QChar c : escaped) {
        const char16_t u = c.unicode();
        check(u > 0x20 && u < 0x7f && u != '"' && u != '<' && u != '>' && u != '#' && u != ' ');
        check(u != '&' && u != '=' && u != '+' && u != '?'); // a value never splits the query
    }
    check(QByteArray::fromPercentEncoding(escaped.toLatin1()) == text.toUtf8());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0:
        imagePath(text);
        break;
    case 1:
        storeLink(text);
        break;
    default:
        queryText(text);
        break;
    }
    return 0;
}
