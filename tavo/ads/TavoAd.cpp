#include "TavoAd.h"

#include "TavoAdDelegate.h"
#include "TavoClassRegistry.h"
#include "TavoDelegate.h"

#include "json/CJSONDeserializer.h"
#include "json/CJSONSerializer.h"
#include "platform/device/Device.h"
#include "platform/base/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "tavo/service/TavoAppData.h"
#include "tavo/service/TavoConfiguration.h"
#include "tavo/service/TavoImageCache.h"
#include "tavo/service/TavoLocalizer.h"
#include "tavo/service/TavoLocationManager.h"
#include "tavo/service/TavoPercentEscapes.h"
#include "tavo/service/TavoURLDownload.h"

#include <QUrl>

namespace {

const QString userImageIdentifier = QStringLiteral("userImage");
const QString actionIconIdentifier = QStringLiteral("actionIcon");
const QString searchIconName = QStringLiteral("search");

// Keys of the ad reply.
const QString textKey = QStringLiteral("text");
const QString actionKey = QStringLiteral("6");
const QString actionImageNameKey = QStringLiteral("18");
const QString userStringKey = QStringLiteral("8");
const QString jsonpUrlKey = QStringLiteral("jsonp_url");
const QString suggestionUrlKey = QStringLiteral("suggestion_url");
const QString searchPlaceholderKey = QStringLiteral("21");
const QString searchHelpURLKey = QStringLiteral("22");
const QString bannerKey = QStringLiteral("banner");
const QString imagePathKey = QStringLiteral("204");
const QString searchMediumKey = QStringLiteral("20");
const QString accountingPixelKey = QStringLiteral("cpm_url");
const QString trackingPixelKey = QStringLiteral("tracking_pixel");
const QString markupKey = QStringLiteral("markup");

void setParameter(TavoAd::Parameters& parameters, const QString& key, const QString& value)
{
    for (auto& entry : parameters) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    parameters.append({key, value});
}

void setParameter(TavoAd::Parameters& parameters, const QString& key, const std::optional<QString>& value)
{
    if (value)
        setParameter(parameters, key, *value);
}

// A reply value is kept only when it is a string: any other kind (a number,
// null) counts as absent rather than being read as text.
std::optional<QString> stringValue(const JSONValue& reply, const QString& key)
{
    const std::optional<JSONValue> value = reply.value(key);
    if (!value || !value->isString())
        return std::nullopt;
    return value->toString();
}

std::optional<QString> nonEmpty(std::optional<QString> text)
{
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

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

} // namespace

std::shared_ptr<TavoAd> TavoAd::create(std::int32_t format)
{
    return std::shared_ptr<TavoAd>(new TavoAd(format));
}

TavoAd::TavoAd(std::int32_t format)
    : m_format(format)
{
}

TavoAd::~TavoAd()
{
    for (const auto& download : m_activeDownloads)
        download->cancel();
    // The parse reads only its own copy of the data and reaches the ad
    // through a weak reference; waiting for it keeps no thread behind.
    if (m_parseThread.joinable())
        m_parseThread.join();
}

const QStringList& TavoAd::browserIcons()
{
    static const QStringList names{QStringLiteral("back"), QStringLiteral("back_disable"), QStringLiteral("forward"),
                                   QStringLiteral("forward_disable")};
    return names;
}

// ---- Request chain ----

void TavoAd::request()
{
    if (m_state != State::New)
        return;
    TavoLocalizer::sharedLocalizer().downloadResourcesIfNecessary();
    loadBrowserIcons();
}

void TavoAd::loadBrowserIcons()
{
    m_state = State::LoadingBrowserIcons;
    const TavoImageCache& cache = TavoImageCache::sharedCache();
    bool started = false;
    for (const QString& name : browserIcons()) {
        if (cache.browserIconIsInCache(name))
            continue;
        started = true;
        addDownload(TavoConfiguration::staticContentURL() + QStringLiteral("/static/iphone/browser/%1.png").arg(name),
                    name, std::nullopt);
        if (m_state != State::LoadingBrowserIcons)
            return; // the download failed at once and failed the ad
    }
    if (!started)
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
    // A request whose parameters cannot be built still goes out, without them.
    QString query;
    try {
        query = queryStringFromDictionary(buildParams());
    } catch (const std::exception&) {
    }
    m_state = State::RequestSent;
    addDownload(adServerEndpoint() + QLatin1Char('?') + query, std::nullopt, std::nullopt);
}

QString TavoAd::adServerEndpoint() const
{
    if (m_delegate) {
        if (std::optional<QString> endpoint = m_delegate->adserverEndpoint())
            return *endpoint;
    }
    return TavoConfiguration::adServerURL();
}

TavoAd::Parameters TavoAd::buildParams()
{
    if (!m_delegate)
        throw Exception(Exception::genericName, QStringLiteral("The ad has no publisher delegate."));
    const std::optional<QString> publisherId = m_delegate->publisherId();
    if (!publisherId)
        throw Exception(Exception::genericName, QStringLiteral("The publisher gave no publisher id."));

    Parameters parameters;
    setParameter(parameters, QStringLiteral("s"), *publisherId);
    setParameter(parameters, QStringLiteral("f"), QStringLiteral("jsonp"));
    setParameter(parameters, QStringLiteral("v"), QStringLiteral("95547963-zQRD-3835hr457hathp94"));
    setParameter(parameters, QStringLiteral("ex"), QStringLiteral("1"));
    setParameter(parameters, QStringLiteral("client_sdk"), QStringLiteral("1"));
    setParameter(parameters, QStringLiteral("ad_type"),
                 m_format != 0 ? QStringLiteral("full_screen") : QStringLiteral("bar"));
    if (TavoClassRegistry::isClassPresent(QStringLiteral("ARRollerView")))
        setParameter(parameters, QStringLiteral("pub_data[ar]"), QStringLiteral("1"));
    if (TavoClassRegistry::isClassPresent(QStringLiteral("TapjoyConnect")))
        setParameter(parameters, QStringLiteral("pub_data[tj]"), QStringLiteral("1"));
    setParameter(parameters, QStringLiteral("isu"), TavoConfiguration::deviceIdentifier());

    const TavoAppData& appData = TavoAppData::sharedAppData();
    setParameter(parameters, QStringLiteral("pub_data[display_name]"), appData.bundleDisplayName());
    setParameter(parameters, QStringLiteral("pub_data[name]"), appData.bundleName());
    setParameter(parameters, QStringLiteral("pub_data[identifier]"), appData.bundleIdentifier());

    if (m_delegate->useTestAd().value_or(false)) {
        setParameter(parameters, QStringLiteral("m"), QStringLiteral("test"));
        setParameter(parameters, QStringLiteral("test_action"), m_delegate->testAdAction());
    }
    for (const auto& [key, value] : userDemographicInfo())
        setParameter(parameters, key, value);
    setParameter(parameters, QStringLiteral("l"), TavoLocalizer::sharedLocalizer().preferredLanguage());
    setParameter(parameters, QStringLiteral("search"), m_delegate->searchString());
    setParameter(parameters, QStringLiteral("k"), m_delegate->keywords());
    return parameters;
}

TavoAd::Parameters TavoAd::userDemographicInfo()
{
    Parameters info;
    if (!m_delegate)
        return info;
    if (m_delegate->mayAskForLocation().value_or(false)) {
        const TavoDelegate::LocationAnswer answer = m_delegate->location();
        if (answer.isImplemented()) {
            if (answer.location())
                setParameter(info, QStringLiteral("d[coord]"), TavoLocationManager::stringForLocation(*answer.location()));
        } else {
            TavoLocationManager& manager = TavoLocationManager::sharedManager();
            if (manager.locationServicesEnabled())
                manager.updateIfAppropriate();
            const std::optional<QString> locationString = manager.locationString();
            const std::optional<Date> lastUpdated = manager.lastUpdated();
            if (locationString && lastUpdated) {
                setParameter(info, QStringLiteral("d[coord]"), *locationString);
                setParameter(info, QStringLiteral("d[coord_timestamp]"),
                             QString::asprintf("%f", lastUpdated->timeIntervalSince1970()));
            }
        }
    }
    setParameter(info, QStringLiteral("d[pc]"), m_delegate->postalCode());
    setParameter(info, QStringLiteral("d[ac]"), m_delegate->areaCode());
    setParameter(info, QStringLiteral("d[gender]"), m_delegate->gender());
    // A calendar day, so no time zone can move it.
    if (const std::optional<QDate> dateOfBirth = m_delegate->dateOfBirth(); dateOfBirth && dateOfBirth->isValid())
        setParameter(info, QStringLiteral("d[dob]"), dateOfBirth->toString(QStringLiteral("yyyyMMdd")));
    return info;
}

QString TavoAd::queryStringFromDictionary(const Parameters& parameters)
{
    QString query;
    for (const auto& [key, value] : parameters) {
        if (!query.isEmpty())
            query += QLatin1Char('&');
        query += escapedQueryText(key) + QLatin1Char('=') + escapedQueryText(value);
    }
    return query;
}

QString TavoAd::escapedQueryText(const QString& text)
{
    if (std::optional<QString> ascii = TavoPercentEscapes::addingPercentEscapes(text))
        return *ascii;
    // The ASCII escaping has no answer for other text; its UTF-8 bytes are
    // what servers expect.
    QString escaped;
    for (const char byte : text.toUtf8()) {
        const auto unit = static_cast<unsigned char>(byte);
        if (unit < 0x80)
            escaped += *TavoPercentEscapes::addingPercentEscapes(QString(QLatin1Char(byte)));
        else
            escaped += QStringLiteral("%%1").arg(unit, 2, 16, QLatin1Char('0')).toUpper();
    }
    return escaped;
}

QString TavoAd::staticContentURLForPath(const QString& path)
{
    // The path is set into a URL of the static-content host instead of being
    // glued to its text: glued, "@other.host/x" would make the host part a
    // user name and send the request to other.host.
    QUrl url(TavoConfiguration::staticContentURL());
    QString pathPart = path.section(QLatin1Char('#'), 0, 0);
    const qsizetype queryStart = pathPart.indexOf(QLatin1Char('?'));
    if (queryStart >= 0) {
        url.setQuery(pathPart.mid(queryStart + 1), QUrl::TolerantMode);
        pathPart.truncate(queryStart);
    }
    if (!pathPart.startsWith(QLatin1Char('/')))
        pathPart.prepend(QLatin1Char('/'));
    QString basePath = url.path();
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath + pathPart, QUrl::TolerantMode);
    return url.toString(QUrl::FullyEncoded);
}

// ---- Downloads ----

void TavoAd::addDownload(const QString& url, const std::optional<QString>& identifier,
                         const std::optional<QByteArray>& body)
{
    if (m_downloadsReleased)
        return;
    std::shared_ptr<TavoURLDownload> download = TavoURLDownload::create();
    download->setDelegate(this);
    if (identifier)
        download->setIdentifier(*identifier);
    const std::weak_ptr<TavoAd> weakSelf = weak_from_this();
    download->setSuccessSelector([weakSelf](TavoURLDownload& finished) {
        if (auto self = weakSelf.lock())
            self->downloadDidSucceed(finished);
    });
    download->setFailureSelector([weakSelf](TavoURLDownload& finished) {
        if (auto self = weakSelf.lock())
            self->downloadDidFail(finished);
    });
    // Kept before loading: a URL that forms no URL fails inside the load.
    m_activeDownloads.insert(download);
    download->loadContentsOfURLAtString(url, body);
}

std::shared_ptr<TavoURLDownload> TavoAd::takeDownload(TavoURLDownload& download)
{
    std::shared_ptr<TavoURLDownload> taken = download.shared_from_this();
    m_activeDownloads.erase(taken);
    return taken;
}

void TavoAd::downloadDidSucceed(TavoURLDownload& download)
{
    switch (m_state) {
    case State::LoadingBrowserIcons:
        browserIconDidLoad(download);
        return;
    case State::RequestSent: {
        const std::shared_ptr<TavoURLDownload> taken = takeDownload(download);
        loadAdWithData(download.data().value_or(QByteArray()));
        taken->cancel();
        return;
    }
    case State::LoadingImages:
        classicImageDidLoad(download);
        return;
    case State::BuildingFlexAd:
        takeDownload(download)->cancel();
        return;
    case State::ReportingClick: {
        const std::shared_ptr<TavoURLDownload> taken = takeDownload(download);
        const QByteArray data = download.data().value_or(QByteArray());
        taken->cancel();
        performClickWithData(data);
        return;
    }
    case State::New:
    case State::BrowserIconsReady:
    case State::Ready:
    case State::Failed:
        return; // no download of the ad runs in these states
    }
}

void TavoAd::downloadDidFail(TavoURLDownload& download)
{
    const std::shared_ptr<TavoURLDownload> taken = takeDownload(download);
    switch (m_state) {
    case State::LoadingBrowserIcons:
    case State::RequestSent:
    case State::LoadingImages:
        requestDidFail();
        break;
    case State::ReportingClick:
        clickDidFail();
        break;
    case State::New:
    case State::BrowserIconsReady:
    case State::BuildingFlexAd:
    case State::Ready:
    case State::Failed:
        break;
    }
    taken->cancel();
}

void TavoAd::browserIconDidLoad(TavoURLDownload& download)
{
    const std::shared_ptr<TavoURLDownload> taken = takeDownload(download);
    const Image icon = Image::imageWithData(download.data().value_or(QByteArray()));
    taken->cancel(); // drops the data; the identifier stays
    if (icon.isNull()) {
        requestDidFail();
        return;
    }
    TavoImageCache::sharedCache().storeBrowserIcon(icon.qImage(), download.identifier());
    if (m_activeDownloads.empty())
        browserIconsDidFinishLoading();
}

void TavoAd::classicImageDidLoad(TavoURLDownload& download)
{
    const std::shared_ptr<TavoURLDownload> taken = takeDownload(download);
    const Image image = Image::imageWithData(download.data().value_or(QByteArray()));
    taken->cancel(); // drops the data; the identifier stays
    if (image.isNull()) {
        requestDidFail();
        return;
    }
    if (download.identifier() == userImageIdentifier) {
        m_userImage = image;
    } else if (download.identifier() == actionIconIdentifier) {
        m_actionImage = image;
        TavoImageCache::sharedCache().storeImage(image.qImage(), m_actionImageName.value_or(QString()));
    }
    if (m_activeDownloads.empty())
        requestDidSucceed();
}

// ---- Reply ----

void TavoAd::loadAdWithData(const QByteArray& data)
{
    if (data.isEmpty()) {
        requestDidFail();
        return;
    }
    if (m_parseThread.joinable())
        m_parseThread.join();
    m_parseThread = std::thread(&TavoAd::parseAdData, weak_from_this(), data);
}

void TavoAd::parseAdData(std::weak_ptr<TavoAd> ad, const QByteArray& data)
{
    // Background thread: reads only its data; the result goes to the main
    // thread, where an ad that has gone meanwhile is simply not called.
    std::optional<JSONValue> reply = CJSONDeserializer::deserializer().deserializeAsDictionary(data);
    RunLoop::performOnMainThread([ad = std::move(ad), reply = std::move(reply)] {
        if (const std::shared_ptr<TavoAd> self = ad.lock())
            self->didFinishParsingAdData(reply);
    });
}

void TavoAd::didFinishParsingAdData(const std::optional<JSONValue>& reply)
{
    if (m_parseThread.joinable())
        m_parseThread.join(); // it has handed over its result and is ending
    if (m_state != State::RequestSent)
        return;
    const JSONValue fields = reply.value_or(JSONValue());
    takeReplyFields(fields);
    const std::optional<QString> imageURL = takeImageURL(fields);
    if (fields.contains(searchMediumKey))
        m_medium = mediumSearch;
    m_accountingPixelUrl = nonEmpty(stringValue(fields, accountingPixelKey));
    m_trackingPixelUrl = nonEmpty(stringValue(fields, trackingPixelKey));

    if (!m_action || !m_jsonpUrl) {
        requestDidFail();
        return;
    }
    if (const std::optional<JSONValue> markup = fields.value(markupKey); markup && markup->isObject()) {
        Log::write(QStringLiteral("Rich ads are not supported yet; the ad is dropped."));
        requestDidFail();
        return;
    }
    if (!m_actionImageName || !imageURL || (!m_text && m_medium == mediumTextAndImage)) {
        requestDidFail();
        return;
    }
    loadClassicAd(*imageURL);
}

void TavoAd::takeReplyFields(const JSONValue& reply)
{
    m_text = stringValue(reply, textKey);
    m_action = stringValue(reply, actionKey);
    m_actionImageName = reply.contains(actionImageNameKey) ? stringValue(reply, actionImageNameKey) : m_action;
    m_userString = stringValue(reply, userStringKey);
    m_jsonpUrl = stringValue(reply, jsonpUrlKey);
    m_suggestionUrl = stringValue(reply, suggestionUrlKey);
    m_searchPlaceholder = stringValue(reply, searchPlaceholderKey);
    m_searchHelpURL = stringValue(reply, searchHelpURLKey);
}

std::optional<QString> TavoAd::takeImageURL(const JSONValue& reply)
{
    if (reply.contains(bannerKey)) {
        m_medium = mediumBannerImage;
        return stringValue(reply, bannerKey);
    }
    if (reply.contains(imagePathKey)) {
        m_medium = mediumTextAndImage;
        if (const std::optional<QString> path = stringValue(reply, imagePathKey))
            return staticContentURLForPath(*path);
    }
    return std::nullopt;
}

void TavoAd::loadClassicAd(const QString& imageURL)
{
    m_state = State::LoadingImages;
    addDownload(imageURL, userImageIdentifier, std::nullopt);
    if (m_state == State::LoadingImages)
        loadActionIcon();
}

void TavoAd::loadActionIcon()
{
    TavoImageCache& cache = TavoImageCache::sharedCache();
    const QString& name = *m_actionImageName;
    if (cache.imageIsInCache(name)) {
        if (std::optional<QImage> cached = cache.fetchImageNamed(name))
            m_actionImage = Image(*cached);
        return;
    }
    if (name == searchIconName)
        return;
    addDownload(TavoConfiguration::staticContentURL() + QStringLiteral("/static/iphone/img/%1.png").arg(name),
                actionIconIdentifier, std::nullopt);
}

// ---- Outcomes ----

void TavoAd::requestDidSucceed()
{
    RunLoop::keepAliveUntilEndOfTurn(shared_from_this());
    m_state = State::Ready;
    if (const std::shared_ptr<TavoAdDelegate> adDelegate = m_adDelegate.lock())
        adDelegate->adDidLoad(*this);
}

void TavoAd::requestDidFail()
{
    RunLoop::keepAliveUntilEndOfTurn(shared_from_this());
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
    m_state = State::ReportingClick;
    std::optional<QByteArray> body;
    if (data) {
        try {
            body = CJSONSerializer::serializer().serializeDictionary(*data).toUtf8();
        } catch (const Exception& exception) {
            Log::write(QStringLiteral("Click data could not be written: %1").arg(exception.reason()));
            clickDidFail();
            return;
        }
    }
    addDownload(m_jsonpUrl.value_or(QString()), std::nullopt, body);
}

void TavoAd::performClickWithData(const QByteArray& data)
{
    if (data.isEmpty()) {
        clickDidFail();
        return;
    }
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
    m_state = State::Ready;
    if (const std::shared_ptr<TavoAdDelegate> adDelegate = m_adDelegate.lock())
        adDelegate->clickDidFail(*this);
}

// ---- Pixels ----

void TavoAd::loadAccountingPixel()
{
    if (m_accountingPixelLoaded)
        return;
    m_accountingPixelLoaded = true;
    if (m_accountingPixelUrl)
        startPixel(*m_accountingPixelUrl, QStringLiteral("accountingPixel"));
    if (m_trackingPixelUrl)
        startPixel(*m_trackingPixelUrl, QStringLiteral("trackingPixel"));
}

void TavoAd::startPixel(const QString& url, const QString& identifier)
{
    std::shared_ptr<TavoURLDownload> download = TavoURLDownload::create();
    download->setDelegate(this);
    download->setIdentifier(identifier);
    // The selectors hold the ad: a pixel still loading keeps it alive. The
    // hold ends when either selector has run (cancel() drops both).
    const std::shared_ptr<TavoAd> self = shared_from_this();
    auto finished = [self](TavoURLDownload& pixel) { self->pixelDownloadDidFinish(pixel); };
    download->setSuccessSelector(finished);
    download->setFailureSelector(finished);
    m_pixelDownloads.insert(download);
    download->loadContentsOfURLAtString(url);
}

void TavoAd::pixelDownloadDidFinish(TavoURLDownload& download)
{
    RunLoop::keepAliveUntilEndOfTurn(shared_from_this());
    const std::shared_ptr<TavoURLDownload> pixel = download.shared_from_this();
    m_pixelDownloads.erase(pixel);
    pixel->cancel();
}

// ---- Display ----

Color TavoAd::backgroundColor() const
{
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
    return m_delegate && m_delegate->useGraySpinner().value_or(false) ? spinnerStyleGray : spinnerStyleWhite;
}

QString TavoAd::description() const
{
    QString downloads = QStringLiteral("(null)");
    if (!m_downloadsReleased) {
        QStringList items;
        for (const auto& download : m_activeDownloads)
            items.append(download->description());
        downloads = QStringLiteral("{(%1)}").arg(items.join(QStringLiteral(", ")));
    }
    return QStringLiteral("<TavoAd 0x%1: %2, %3, %4, %5, %6>")
        .arg(reinterpret_cast<quintptr>(this), 0, 16)
        .arg(quoted(m_text), quoted(m_action), describe(m_userImage), describe(m_actionImage), downloads);
}
