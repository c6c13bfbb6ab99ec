/*
 * Drives one ad from its request to its outcome as a chain of downloads. Each download is started
 * by addDownload with a pair of member-function handlers, and finishDownload calls the matching
 * handler after removing the download from the running sets. Along the way m_state moves forward:
 * missing browser icons first, then the ad request, then a parse on the thread pool whose result
 * comes back to the main thread, then either the classic ad's two images or a TavoFlexAd build.
 * Handlers check m_state, so a late answer after a failure or after a later stage does nothing.
 * requestDidFail cancels the running request downloads and blocks new ones, while pixel downloads
 * alone hold the ad strongly.
 */
#include "TavoAd.h"

#include "TavoAdDelegate.h"
#include "TavoAdRequest.h"
#include "TavoDelegate.h"

#include "json/CJSONDeserializer.h"
#include "json/CJSONSerializer.h"
#include "platform/base/Exception.h"
#include "platform/core/RunLoop.h"
#include "tavo/flex/TavoFlexAd.h"
#include "tavo/service/TavoImageCache.h"
#include "tavo/service/TavoLogCategories.h"
#include "tavo/service/TavoLocalizer.h"
#include "tavo/service/TavoURLDownload.h"

#include <QThreadPool>

namespace {

const QString adRequestIdentifier = QStringLiteral("adRequest");
const QString userImageIdentifier = QStringLiteral("userImage");
const QString actionIconIdentifier = QStringLiteral("actionIcon");
const QString clickIdentifier = QStringLiteral("click");
const QString searchIconName = QStringLiteral("search");

QString describe(const Image& image)
{
    if (image.isNull())
        return QStringLiteral("(null)");
    return QStringLiteral("<Image %1x%2>").arg(image.qImage().width()).arg(image.qImage().height());
}

QString quoted(const std::optional<QString>& text)
{
    return QStringLiteral("'%1'").arg(text.value_or(QStringLiteral("(null)")));
}

// Missing data becomes an empty byte array, which gives a null Image, so callers treat no data and
// undecodable data alike.
Image imageOf(const TavoURLDownload& download)
{
    return Image::imageWithData(download.data().value_or(QByteArray()));
}

} // namespace

std::shared_ptr<TavoAd> TavoAd::create(std::int32_t format)
{
    // Built with new because the constructor is private, which std::make_shared cannot reach; the
    // shared_ptr is what shared_from_this and weak_from_this in the downloads and the parse rely
    // on.
    return std::shared_ptr<TavoAd>(new TavoAd(format));
}

TavoAd::TavoAd(std::int32_t format)
    : m_format(format)
{
}

// Cancelling drops each download's selectors, so none of them can call back into the ad being
// destroyed.
TavoAd::~TavoAd()
{
    // A parse still running reaches the ad only through a weak reference.
    for (const auto& download : m_activeDownloads)
        download->cancel();
}

// ---- Downloads ----

std::shared_ptr<TavoURLDownload> TavoAd::makeDownload(const QString& identifier, Handler succeeded, Handler failed,
                                                      Hold hold)
{
    std::shared_ptr<TavoURLDownload> download = TavoURLDownload::create();
    download->setDelegate(this);
    download->setIdentifier(identifier);
    // Wraps a handler in a selector: Strongly captures a shared_ptr so the ad outlives the
    // download, while Weakly locks a weak_ptr and does nothing if the ad is already gone.
    const auto completion = [this, hold](Handler handler) -> TavoURLDownload::Selector {
        if (hold == Hold::Strongly) {
            // Held until the download has finished: cancel() drops the selectors.
            return [self = shared_from_this(), handler](TavoURLDownload& finished) {
                self->finishDownload(finished, handler);
            };
        }
        return [weakSelf = weak_from_this(), handler](TavoURLDownload& finished) {
            if (const std::shared_ptr<TavoAd> self = weakSelf.lock())
                self->finishDownload(finished, handler);
        };
    };
    download->setSuccessSelector(completion(succeeded));
    download->setFailureSelector(completion(failed));
    return download;
}

void TavoAd::addDownload(const QString& url, const QString& identifier, const std::optional<QByteArray>& body,
                         Handler succeeded, Handler failed)
{
    // After a failure, every later call returns here without starting anything, and no handler of
    // this call runs.
    if (m_downloadsReleased)
        return;
    std::shared_ptr<TavoURLDownload> download = makeDownload(identifier, succeeded, failed, Hold::Weakly);
    // Kept before loading: a URL that forms no URL fails inside the load.
    m_activeDownloads.insert(download);
    download->loadContentsOfURLAtString(url, body);
}

void TavoAd::finishDownload(TavoURLDownload& download, Handler handler)
{
    // Whatever the outcome and whatever the handler does, the download is
    // no longer running. The selector that called here holds the ad.
    const std::shared_ptr<TavoURLDownload> finished = download.shared_from_this();
    // Erased before the handler runs, so a handler that tests m_activeDownloads.empty() sees the
    // set without this download: with two icons missing, the first success leaves one entry and
    // the second leaves none.
    m_activeDownloads.erase(finished);
    m_pixelDownloads.erase(finished);
    (this->*handler)(download);
    finished->cancel(); // drops the data and the selectors
}

// ---- Request chain ----

void TavoAd::request()
{
    // A second call, or a call after a failure, is ignored.
    if (m_state != State::New)
        return;
    TavoLocalizer::sharedLocalizer().downloadResourcesIfNecessary();
    loadBrowserIcons();
}

void TavoAd::loadBrowserIcons()
{
    m_state = State::LoadingBrowserIcons;
    const TavoImageCache& cache = TavoImageCache::sharedCache();
    // started stays false when every icon is already cached; then no browserIconDidLoad will come,
    // so the chain moves on directly.
    bool started = false;
    for (const QString& name : TavoAdRequest::browserIcons()) {
        if (cache.browserIconIsInCache(name))
            continue;
        started = true;
        addDownload(TavoAdRequest::browserIconURL(name), name, std::nullopt, &TavoAd::browserIconDidLoad,
                    &TavoAd::downloadDidFailTheAd);
        if (m_state != State::LoadingBrowserIcons)
            return; // the download failed at once and failed the ad
    }
    if (!started)
        browserIconsDidFinishLoading();
}

void TavoAd::browserIconDidLoad(TavoURLDownload& download)
{
    const Image icon = imageOf(download);
    // A body that decodes to no image fails the whole ad, not just this icon.
    if (icon.isNull()) {
        requestDidFail();
        return;
    }
    TavoImageCache::sharedCache().storeBrowserIcon(icon.qImage(), download.identifier());
    // Only the last icon to arrive moves the chain on.
    if (m_activeDownloads.empty())
        browserIconsDidFinishLoading();
}

void TavoAd::browserIconsDidFinishLoading()
{
    m_state = State::BrowserIconsReady;
    requestAdFromServer();
}

void TavoAd::requestAdFromServer()
{
    if (m_state != State::BrowserIconsReady)
        return;
    const QString url = TavoAdRequest(m_delegate, m_format).url();
    // Set before the download so that didFinishParsingAdData accepts the reply, and so that an
    // immediate failure can overwrite it with Failed.
    m_state = State::RequestSent;
    addDownload(url, adRequestIdentifier, std::nullopt, &TavoAd::adRequestDidLoad, &TavoAd::downloadDidFailTheAd);
}

void TavoAd::adRequestDidLoad(TavoURLDownload& download)
{
    // A missing body arrives as an empty array and fails the ad in loadAdWithData.
    loadAdWithData(download.data().value_or(QByteArray()));
}

void TavoAd::downloadDidFailTheAd(TavoURLDownload&)
{
    requestDidFail();
}

// ---- Reply ----

void TavoAd::loadAdWithData(const QByteArray& data)
{
    if (data.isEmpty()) {
        requestDidFail();
        return;
    }
    // The parse reads only its copy of the data; the result goes to the main
    // thread, where an ad that has gone meanwhile is simply not called.
    QThreadPool::globalInstance()->start([ad = weak_from_this(), data] {
        // A body that is not a JSON object gives an empty optional, which becomes a default
        // JSONValue in didFinishParsingAdData.
        std::optional<JSONValue> reply = CJSONDeserializer::deserializer().deserializeAsDictionary(data);
        RunLoop::performOnMainThread([ad, reply = std::move(reply)] {
            if (const std::shared_ptr<TavoAd> self = ad.lock())
                self->didFinishParsingAdData(reply);
        });
    });
}

void TavoAd::didFinishParsingAdData(const std::optional<JSONValue>& reply)
{
    // Drops a parse that arrives after the ad has failed or moved on.
    if (m_state != State::RequestSent)
        return;
    m_reply = TavoAdReply::fromJSON(reply.value_or(JSONValue()));
    if (!m_reply.canBeClicked()) {
        requestDidFail();
        return;
    }
    // Order matters: a clickable reply with markup becomes a flex ad even if its classic fields
    // are incomplete, and only replies without markup must pass isCompleteClassicAd.
    if (m_reply.markup()) {
        loadFlexAd();
        return;
    }
    if (!m_reply.isCompleteClassicAd()) {
        requestDidFail();
        return;
    }
    loadClassicAd();
}

void TavoAd::loadClassicAd()
{
    m_state = State::LoadingImages;
    // imageURL is dereferenced unchecked because isCompleteClassicAd required it.
    addDownload(*m_reply.imageURL(), userImageIdentifier, std::nullopt, &TavoAd::userImageDidLoad,
                &TavoAd::downloadDidFailTheAd);
    // If the image download failed at once, the state is now Failed and the action icon is not
    // requested.
    if (m_state == State::LoadingImages)
        loadActionIcon();
}

void TavoAd::loadFlexAd()
{
    m_state = State::BuildingFlexAd;
    const std::shared_ptr<TavoAdDelegate> adDelegate = m_adDelegate.lock();
    // With no live adDelegate, the flex ad is sized to an empty QSizeF.
    const QSizeF size = adDelegate ? adDelegate->adSize() : QSizeF();
    // Stored before the build starts: a markup without assets reports at
    // once, and the controller then looks for the flex ad's container.
    m_flexAd = TavoFlexAd::create(*m_reply.markup(), weak_from_this(), m_delegate, QRectF(QPointF(), size));
    m_flexAd->buildFlexAd();
}

void TavoAd::flexAdDidLoad(TavoFlexAd&)
{
    // Reports from the flex ad count only while it is being built; after success or failure they
    // are ignored.
    if (m_state == State::BuildingFlexAd)
        requestDidSucceed();
}

void TavoAd::flexAd(TavoFlexAd&, const Error&)
{
    if (m_state == State::BuildingFlexAd)
        requestDidFail();
}

void TavoAd::loadActionIcon()
{
    TavoImageCache& cache = TavoImageCache::sharedCache();
    // Dereferenced unchecked because isCompleteClassicAd required actionImageName.
    const QString& name = *m_reply.actionImageName();
    // A cached icon needs no download; if fetching it still fails, the action image stays null
    // without failing the ad.
    if (cache.imageIsInCache(name)) {
        if (std::optional<QImage> cached = cache.fetchImageNamed(name))
            m_actionImage = Image(*cached);
        return;
    }
    // The search icon starts no download, so success waits only on the user image.
    if (name == searchIconName)
        return;
    addDownload(TavoAdRequest::actionIconURL(name), actionIconIdentifier, std::nullopt, &TavoAd::actionIconDidLoad,
                &TavoAd::downloadDidFailTheAd);
}

void TavoAd::userImageDidLoad(TavoURLDownload& download)
{
    m_userImage = imageOf(download);
    classicImageDidArrive(m_userImage);
}

void TavoAd::actionIconDidLoad(TavoURLDownload& download)
{
    m_actionImage = imageOf(download);
    // Only a decodable icon is cached under its name, so a later ad with the same name skips the
    // download.
    if (!m_actionImage.isNull())
        TavoImageCache::sharedCache().storeImage(m_actionImage.qImage(), *m_reply.actionImageName());
    classicImageDidArrive(m_actionImage);
}

void TavoAd::classicImageDidArrive(const Image& image)
{
    // Success needs both classic downloads finished; whichever image arrives last, leaving the set
    // empty, reports it.
    if (image.isNull())
        requestDidFail(); // data that is no image
    else if (m_activeDownloads.empty())
        requestDidSucceed();
}

// ---- Outcomes ----

void TavoAd::requestDidSucceed()
{
    // Keeps the ad alive through this turn, so an adDelegate that drops its last reference inside
    // adDidLoad does not destroy the ad mid-call.
    RunLoop::keepAliveUntilEndOfTurn(shared_from_this());
    m_state = State::Ready;
    if (const std::shared_ptr<TavoAdDelegate> adDelegate = m_adDelegate.lock())
        adDelegate->adDidLoad(*this);
}

void TavoAd::requestDidFail()
{
    RunLoop::keepAliveUntilEndOfTurn(shared_from_this());
    // The set is moved out and cleared before cancelling, so cancel() and anything it triggers
    // never touch the set being iterated; clear() gives the moved-from set a known empty state.
    const auto downloads = std::move(m_activeDownloads);
    m_activeDownloads.clear();
    m_downloadsReleased = true;
    for (const auto& download : downloads)
        download->cancel();
    m_state = State::Failed;
    if (const std::shared_ptr<TavoAdDelegate> adDelegate = m_adDelegate.lock())
        adDelegate->adDidFailToLoad(*this);
}

// ---- Clicks ----

void TavoAd::clickWithData(const std::optional<JSONValue>& data)
{
    // Set even when writing the data fails; clickDidFail then returns the state to Ready.
    m_state = State::ReportingClick;
    std::optional<QByteArray> body;
    if (data) {
        try {
            // serializeDictionary may throw Exception; a body present here makes the report a POST
            // of the JSON text.
            body = CJSONSerializer::serializer().serializeDictionary(*data).toUtf8();
        } catch (const Exception& exception) {
            qCWarning(lcTavoAds).noquote() << QStringLiteral("Click data could not be written: %1").arg(exception.reason());
            clickDidFail();
            return;
        }
    }
    // Failures go to clickReportDidFail rather than downloadDidFailTheAd, so a failed click never
    // fails the ad.
    addDownload(m_reply.jsonpUrl().value_or(QString()), clickIdentifier, body, &TavoAd::clickReportDidLoad,
                &TavoAd::clickReportDidFail);
}

void TavoAd::clickReportDidLoad(TavoURLDownload& download)
{
    performClickWithData(download.data().value_or(QByteArray()));
}

void TavoAd::clickReportDidFail(TavoURLDownload&)
{
    clickDidFail();
}

void TavoAd::performClickWithData(const QByteArray& data)
{
    if (data.isEmpty()) {
        clickDidFail();
        return;
    }
    // A non-empty answer that is not a JSON object still counts as success, with an empty
    // response.
    clickDidSucceedWithResponse(CJSONDeserializer::deserializer().deserializeAsDictionary(data));
}

void TavoAd::clickDidSucceedWithResponse(const std::optional<JSONValue>& response)
{
    RunLoop::keepAliveUntilEndOfTurn(shared_from_this());
    m_state = State::Ready;
    if (const std::shared_ptr<TavoAdDelegate> adDelegate = m_adDelegate.lock())
        adDelegate->clickDidSucceed(*this, response);
}

void TavoAd::clickDidFail()
{
    RunLoop::keepAliveUntilEndOfTurn(shared_from_this());
    // A failed click leaves the ad displayable.
    m_state = State::Ready;
    if (const std::shared_ptr<TavoAdDelegate> adDelegate = m_adDelegate.lock())
        adDelegate->clickDidFail(*this);
}

// ---- Pixels ----

void TavoAd::loadAccountingPixel()
{
    if (m_accountingPixelLoaded)
        return;
    // Set before either pixel starts, so a reply with no pixel URLs also makes later calls do
    // nothing.
    m_accountingPixelLoaded = true;
    if (m_reply.accountingPixelUrl())
        startPixel(*m_reply.accountingPixelUrl(), QStringLiteral("accountingPixel"));
    if (m_reply.trackingPixelUrl())
        startPixel(*m_reply.trackingPixelUrl(), QStringLiteral("trackingPixel"));
}

void TavoAd::startPixel(const QString& url, const QString& identifier)
{
    // A pixel still loading keeps the ad alive; either outcome ends it.
    std::shared_ptr<TavoURLDownload> download =
        makeDownload(identifier, &TavoAd::pixelDidFinish, &TavoAd::pixelDidFinish, Hold::Strongly);
    // Kept apart from m_activeDownloads, so pixels never hold up the classic success check and
    // requestDidFail does not cancel them.
    m_pixelDownloads.insert(download);
    download->loadContentsOfURLAtString(url);
}

void TavoAd::pixelDidFinish(TavoURLDownload&)
{
    // The reply is thrown away.
}

// ---- Display ----

Color TavoAd::backgroundColor() const
{
    // The delegate's colour wins; with no delegate or no answer, a fixed default is used.
    if (m_delegate) {
        if (std::optional<Color> color = m_delegate->adBackgroundColor())
            return *color;
    }
    return Color::colorWithRed(0.443, 0.514, 0.631, 1.0);
}

Color TavoAd::textColor() const
{
    if (m_delegate) {
        if (std::optional<Color> color = m_delegate->primaryTextColor())
            return *color;
    }
    return Color::whiteColor();
}

std::int32_t TavoAd::spinnerStyle() const
{
    // Gray only when a delegate answers true; no delegate or no answer gives white.
    return m_delegate && m_delegate->useGraySpinner().value_or(false) ? spinnerStyleGray : spinnerStyleWhite;
}

QString TavoAd::description() const
{
    QString downloads = QStringLiteral("(null)");
    // After a failure the released set prints as (null) rather than as an empty list.
    if (!m_downloadsReleased) {
        QStringList items;
        for (const auto& download : m_activeDownloads)
            items.append(download->description());
        downloads = QStringLiteral("{(%1)}").arg(items.join(QStringLiteral(", ")));
    }
    return QStringLiteral("<TavoAd 0x%1: %2, %3, %4, %5, %6>")
        .arg(reinterpret_cast<quintptr>(this), 0, 16)
        .arg(quoted(text()), quoted(action()), describe(m_userImage), describe(m_actionImage), downloads);
}
