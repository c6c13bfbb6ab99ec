/*
 * Builds a rich ad's views from decoded markup. buildFlexAd fetches the assets named under "$" and
 * configures the container. Once no downloads remain, assetsDidFinishLoading turns the element
 * list "v" into views and tells the delegate. m_state leaves Building once, for Loaded or Failed,
 * and the callbacks check it so that late downloads change nothing. Elements go to one builder
 * each according to their "t", and page elements recurse through viewsFromArray; the element
 * count, page depth, asset count and decoded-pixel total bound the work. Colours that the markup
 * does not give come from a process-wide cache, filled by the first TavoDelegate asked.
 */
#include "TavoFlexAd.h"

#include "TavoFlexAdContainerView.h"
#include "TavoFlexAdDelegate.h"
#include "TavoGradientView.h"
#include "TavoImageView.h"
#include "TavoLabelView.h"
#include "TavoPagingScrollView.h"
#include "TavoPlainView.h"

#include "platform/core/RunLoop.h"
#include "platform/graphics/Font.h"
#include "tavo/ads/TavoDelegate.h"
#include "tavo/service/TavoLogCategories.h"
#include "tavo/service/TavoURLDownload.h"

#include <algorithm>

namespace {

// Below this width or height the markup's touchable area is not used.
constexpr double minimumTouchableSide = 44.0;

// The process-wide colours, fixed by the first delegate asked.
struct CachedColors {
    // Each slot stays empty until first asked. Once it is set, no delegate is asked again, not
    // even a different one belonging to another ad.
    std::optional<Color> primaryText;
    std::optional<Color> secondaryText;
    std::optional<Color> adBackground;
};

CachedColors& cachedColors()
{
    // A function-local static, built on first use and shared by every flex ad in the process until
    // resetCachedColorsForTesting.
    static CachedColors colors;
    return colors;
}

Color cachedColor(std::optional<Color>& slot, TavoDelegate* delegate,
                  std::optional<Color> (TavoDelegate::*question)(), const Color& fallback)
{
    // When the delegate returns nullopt, or there is no delegate, the fallback is stored in the
    // slot, so later delegates are not consulted either.
    if (!slot)
        slot = (delegate ? (delegate->*question)() : std::nullopt).value_or(fallback);
    return *slot;
}

std::optional<QString> stringValue(const JSONValue& dictionary, QStringView key)
{
    const std::optional<JSONValue> value = dictionary.value(key);
    if (!value || !value->isString())
        return std::nullopt;
    return value->toString();
}

// text without what follows length, never splitting a surrogate pair.
QString cutText(const QString& text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    // For length 3 and the units a, b, high surrogate, low surrogate, c, unit 2 is a high
    // surrogate followed by a low one. Length drops to 2 and "ab" is returned instead of half a
    // character.
    if (length > 0 && text.at(length - 1).isHighSurrogate() && text.at(length).isLowSurrogate())
        --length;
    return text.left(length);
}

} // namespace

std::shared_ptr<TavoFlexAd> TavoFlexAd::create(JSONValue markup, std::weak_ptr<TavoFlexAdDelegate> delegate,
                                               TavoDelegate* tavoDelegate, const QRectF& frame)
{
    // Built with new because the constructor is private.
    return std::shared_ptr<TavoFlexAd>(new TavoFlexAd(std::move(markup), std::move(delegate), tavoDelegate, frame));
}

// The container is created here and owned by m_ownedContainer until takeContainerView moves it
// out; m_containerView is the handle the build uses throughout.
TavoFlexAd::TavoFlexAd(JSONValue markup, std::weak_ptr<TavoFlexAdDelegate> delegate, TavoDelegate* tavoDelegate,
                       const QRectF& frame)
    : m_delegate(std::move(delegate))
    , m_tavoDelegate(tavoDelegate)
    , m_ownedContainer(std::make_unique<TavoFlexAdContainerView>(frame))
    , m_containerView(m_ownedContainer.get())
    , m_decodedMarkup(std::move(markup))
{
}

TavoFlexAd::~TavoFlexAd()
{
    // Cancels any downloads still out when the ad goes away during its build.
    cancelDownloads();
}

std::unique_ptr<TavoFlexAdContainerView> TavoFlexAd::takeContainerView()
{
    // Leaves m_ownedContainer null. The build keeps reaching the container only through
    // m_containerView.
    return std::move(m_ownedContainer);
}

// ---- Build ----

void TavoFlexAd::buildFlexAd()
{
    // The build runs once; a second call does nothing, even after a failure.
    if (m_started)
        return;
    m_started = true;
    const JSONValue markup = m_decodedMarkup.value_or(JSONValue());
    const std::optional<JSONValue> assetEntries = markup.value(u"$");
    // A "$" that is present but not an object fails the ad. A missing "$" only means there are no
    // assets.
    if (assetEntries && !assetEntries->isObject()) {
        didFailWithError(Error(errorDomain, errorMalformedAssets));
        return;
    }
    // startAssetDownloads returns false only when a load has already failed the ad; the container
    // is then left unconfigured.
    if (assetEntries && !startAssetDownloads(*assetEntries))
        return; // a download failed at once and failed the ad
    setUpContainer(markup);
    // When no download is outstanding here, no callback will finish the build, so it is finished
    // now.
    if (m_downloads.empty())
        assetsDidFinishLoading();
}

bool TavoFlexAd::startAssetDownloads(const JSONValue& assetEntries)
{
    // Counts every entry with a "u" string, including those already in m_assets, so the limit
    // bounds the names considered, not the fetches made.
    std::size_t taken = 0;
    for (qsizetype i = 0; i < assetEntries.size(); ++i) {
        const QString name = assetEntries.keyAt(i);
        const std::optional<QString> url = stringValue(assetEntries.valueAt(i), u"u");
        if (!url)
            continue;
        if (++taken > maximumAssetCount) {
            qCWarning(lcTavoFlex).noquote() << QStringLiteral("Rich ad names more than %1 assets; the rest are not fetched.")
                                                   .arg(maximumAssetCount);
            break;
        }
        if (m_assets.contains(name))
            continue; // at hand already
        std::shared_ptr<TavoURLDownload> download = TavoURLDownload::create();
        download->setDelegate(this);
        download->setIdentifier(name);
        download->setBodySizeLimit(maximumAssetSize);
        // The callbacks hold only a weak reference, so a download that finishes after the ad is
        // destroyed calls nothing.
        download->setSuccessSelector([weakSelf = weak_from_this()](TavoURLDownload& finished) {
            if (const std::shared_ptr<TavoFlexAd> self = weakSelf.lock())
                self->downloadDidSucceed(finished);
        });
        download->setFailureSelector([weakSelf = weak_from_this()](TavoURLDownload& finished) {
            if (const std::shared_ptr<TavoFlexAd> self = weakSelf.lock())
                self->downloadDidFail(finished);
        });
        // Kept before loading: a URL that forms no URL fails inside the load.
        m_downloads.insert(download);
        download->loadContentsOfURLAtString(*url);
        // A load that fails inside this call has already cancelled every download and set Failed;
        // returning here starts no more downloads for a failed ad.
        if (m_state != State::Building)
            return false;
    }
    return true;
}

void TavoFlexAd::setUpContainer(const JSONValue& markup)
{
    if (!m_containerView)
        return;
    TavoFlexAdContainerView& container = *m_containerView;
    // A missing or malformed "ta" gives an empty rect. That fails the size test, and the whole
    // bounds are used instead.
    const QRectF area = rectWithValue(markup.value(u"ta"), QRectF());
    // Written as ">=" so that an area with NaN sides is not used either.
    const bool usable = area.width() >= minimumTouchableSide && area.height() >= minimumTouchableSide;
    container.setTouchableArea(usable ? area : container.bounds());
    // Defaults: no initial period of ignored touches, and the CA transaction setting on.
    container.setInitialTouchIgnoreDuration(floatWithValue(markup.value(u"itid"), 0));
    container.setUseCATransaction(boolWithValue(markup.value(u"ucat"), true));
}

void TavoFlexAd::downloadDidSucceed(TavoURLDownload& download)
{
    const std::shared_ptr<TavoURLDownload> finished = download.shared_from_this();
    // m_downloads holds shared_ptrs, so the download is looked up through its own
    // shared_from_this. One that is no longer in the set, because it was cancelled or the build
    // ended, is ignored.
    if (!m_downloads.erase(finished))
        return;
    // Stored under the asset name that was set as the identifier. A success without data stores an
    // empty array, which later decodes to no image, so the element that uses it is left out.
    m_assets[download.identifier()] = download.data().value_or(QByteArray());
    download.cancel();
    if (m_downloads.empty())
        assetsDidFinishLoading();
}

void TavoFlexAd::downloadDidFail(TavoURLDownload& download)
{
    // Only the first failure during the build is reported; failures after Loaded or Failed are
    // ignored.
    if (m_state != State::Building)
        return;
    const std::optional<Error> error = download.error();
    cancelDownloads();
    // When the download carries no error, a generic connection failure is reported instead.
    didFailWithError(error.value_or(Error(TavoURLDownload::errorDomain, TavoURLDownload::errorConnectionFailed)));
}

void TavoFlexAd::cancelDownloads()
{
    // Moved out before cancelling, so that anything reached from cancel() sees an empty
    // m_downloads, and the loop walks a set that nobody else changes. The clear() puts the
    // moved-from set in a known empty state.
    const std::set<std::shared_ptr<TavoURLDownload>> downloads = std::move(m_downloads);
    m_downloads.clear();
    for (const std::shared_ptr<TavoURLDownload>& download : downloads)
        download->cancel();
}

void TavoFlexAd::assetsDidFinishLoading()
{
    // Prevents a second run, and prevents finishing an ad that has already failed.
    if (m_state != State::Building)
        return;
    // A container taken and gone before the build ended gets no views.
    if (m_containerView) {
        // m_decodedMarkup is still engaged here because it is reset only below. The views are
        // built only now because image elements need the downloaded assets.
        for (std::unique_ptr<View>& view : viewsFromArray(m_decodedMarkup->value(u"v")))
            m_containerView->addSubview(std::move(view));
    }
    cancelDownloads();
    // Assets, decoded images and the markup are dropped once the views are built, so a loaded ad
    // keeps none of the build's inputs.
    m_assets.clear();
    m_decodedImages.clear();
    m_decodedMarkup.reset();
    m_state = State::Loaded;
    // The delegate may drop the flex ad during the call.
    RunLoop::keepAliveUntilEndOfTurn(shared_from_this());
    if (const std::shared_ptr<TavoFlexAdDelegate> delegate = m_delegate.lock())
        delegate->flexAdDidLoad(*this);
}

void TavoFlexAd::didFailWithError(const Error& error)
{
    // Set before the delegate is told, so any download callback reached from there sees Failed and
    // does nothing.
    m_state = State::Failed;
    RunLoop::keepAliveUntilEndOfTurn(shared_from_this());
    if (const std::shared_ptr<TavoFlexAdDelegate> delegate = m_delegate.lock())
        delegate->flexAd(*this, error);
}

// ---- Elements ----

std::vector<std::unique_ptr<View>> TavoFlexAd::viewsFromArray(const std::optional<JSONValue>& array)
{
    std::vector<std::unique_ptr<View>> views;
    if (!array || !array->isArray())
        return views;
    for (qsizetype i = 0; i < array->size(); ++i) {
        // m_elementsRead is never reset, so the limit counts elements across the whole ad, nested
        // page contents included.
        if (!takeElementSlot())
            break;
        if (std::unique_ptr<View> view = viewFromElement(array->at(i)))
            views.push_back(std::move(view));
    }
    return views;
}

bool TavoFlexAd::takeElementSlot()
{
    // Warns once only. With a limit of 3, the fourth call sees 3, warns, counts to 4 and returns
    // false; a fifth call sees 4 and does not warn.
    if (m_elementsRead == maximumElementCount) {
        qCWarning(lcTavoFlex).noquote() << QStringLiteral("Rich ad has more than %1 elements; the rest are skipped.")
                                               .arg(maximumElementCount);
    }
    return ++m_elementsRead <= maximumElementCount;
}

std::unique_ptr<View> TavoFlexAd::viewFromElement(const JSONValue& element)
{
    using Builder = std::unique_ptr<View> (TavoFlexAd::*)(const JSONValue&, const QRectF&);
    // Dispatch on "t", where "p" and "P" differ only in case. An unknown type gives no view, yet
    // the element has still used up an element slot.
    static const std::pair<QStringView, Builder> builders[] = {
        {u"l", &TavoFlexAd::labelFromDictionary},     {u"i", &TavoFlexAd::imageViewFromDictionary},
        {u"bg", &TavoFlexAd::gradientViewFromDictionary}, {u"p", &TavoFlexAd::pagesViewFromDictionary},
        {u"P", &TavoFlexAd::plainViewFromDictionary},
    };
    const std::optional<QString> type = stringValue(element, u"t");
    if (!type)
        return nullptr;
    const auto builder = std::find_if(std::begin(builders), std::end(builders),
                                      [&](const auto& entry) { return entry.first == *type; });
    if (builder == std::end(builders))
        return nullptr;
    // A missing or malformed "f" builds the view with an empty frame.
    std::unique_ptr<View> view = (this->*builder->second)(element, rectWithValue(element.value(u"f"), QRectF()));
    if (!view)
        return nullptr;

    // Every builder makes a view of the element protocol.
    auto* flexView = dynamic_cast<TavoFlexAdViewProtocol*>(view.get());
    Q_ASSERT(flexView);
    // Applied after the builder, so a "bgc" colour replaces the clear background that the label
    // builder sets.
    view->setBackgroundColor(colorWithValue(element.value(u"bgc"), Color::clearColor()).value_or(Color::clearColor()));
    // Only the presence of "cav" counts, not its value; when several elements have it, the last
    // one built is kept.
    if (element.contains(u"cav"))
        m_containerView->setClickAnimationView(view.get());
    if (const std::optional<JSONValue> members = element.value(u"a"); members && members->isArray()) {
        std::optional<JSONValue> properties = element.value(u"ag");
        // A non-object "ag" is dropped, and the group is built from its members alone.
        if (properties && !properties->isObject())
            properties.reset();
        flexView->setAnimation(animationGroupFromArray(*members, properties));
    }
    if (const std::optional<QString> tag = stringValue(element, u"ut"))
        flexView->setUiTag(*tag);
    if (flexView->acceptsContainerView())
        flexView->setContainerView(m_containerView);
    return view;
}

std::unique_ptr<View> TavoFlexAd::labelFromDictionary(const JSONValue& dictionary, const QRectF& frame)
{
    auto label = std::make_unique<TavoLabelView>(frame);
    label->setBackgroundColor(Color::clearColor());
    // The text is shown as it stands, as plain text; any other value shows none.
    if (const std::optional<QString> text = stringValue(dictionary, u"x"))
        label->setText(cutText(*text, maximumLabelTextLength));
    // The size defaults to the system font size when "fs" is missing.
    const double size = floatWithValue(dictionary.value(u"fs"), float(Font::systemFontSize()));
    label->setFont(TavoLabelView::fontNamed(stringValue(dictionary, u"fn"), size));
    std::optional<Color> color = colorWithValue(dictionary.value(u"fco"), std::nullopt);
    // An explicit "fco" colour wins. Otherwise an "fc" of 1 picks the secondary text colour, and
    // any other value picks the primary.
    if (!color)
        color = integerWithValue(dictionary.value(u"fc"), 0) == 1 ? secondaryTextColor() : primaryTextColor();
    label->setTextColor(*color);
    label->setAdjustsFontSizeToFitWidth(boolWithValue(dictionary.value(u"afstfw"), true));
    label->setMinimumFontSize(floatWithValue(dictionary.value(u"mfs"), 8.0f));
    label->setNumberOfLines(integerWithValue(dictionary.value(u"nol"), 1));
    return label;
}

std::unique_ptr<View> TavoFlexAd::imageViewFromDictionary(const JSONValue& dictionary, const QRectF& frame)
{
    const std::optional<QString> name = stringValue(dictionary, u"$");
    // An image element without a "$" name, or whose asset does not decode, is left out entirely.
    if (!name)
        return nullptr;
    const Image image = assetImageNamed(*name);
    if (image.isNull())
        return nullptr;
    auto view = std::make_unique<TavoImageView>(frame);
    view->setImage(image);
    const bool beveled = boolWithValue(dictionary.value(u"b"), false);
    view->setBeveled(beveled);
    // The bevel values are read only when "b" is true.
    if (!beveled)
        return view;
    view->setBevelWidth(floatWithValue(dictionary.value(u"bw"), 0.5f));
    view->setBevelRadius(floatWithValue(dictionary.value(u"br"), 6.5f));
    view->setBevelCornerMeetingPoint(floatWithValue(dictionary.value(u"bcmp"), 0.5f));
    const Color dark = Color::colorWithWhite(0.4, 1.0);
    view->setBevelDarkColor(colorWithValue(dictionary.value(u"bdc"), dark).value_or(dark));
    const Color light = Color::colorWithWhite(0.937, 1.0);
    view->setBevelLightColor(colorWithValue(dictionary.value(u"blc"), light).value_or(light));
    return view;
}

std::unique_ptr<View> TavoFlexAd::gradientViewFromDictionary(const JSONValue& dictionary, const QRectF& frame)
{
    // There is no key of its own for the end point: "ia" sets both, and
    // without it the two defaults differ.
    const float initialAlpha = floatWithValue(dictionary.value(u"ia"), 0.5f);
    const float endPointY = floatWithValue(dictionary.value(u"ia"), 0.4375f);
    const Color background = adBackgroundColor();
    const Color base = colorWithValue(dictionary.value(u"bc"), background).value_or(background);
    return std::make_unique<TavoGradientView>(frame, base, initialAlpha, endPointY);
}

std::unique_ptr<View> TavoFlexAd::plainViewFromDictionary(const JSONValue&, const QRectF& frame)
{
    return std::make_unique<TavoPlainView>(frame);
}

std::unique_ptr<View> TavoFlexAd::pagesViewFromDictionary(const JSONValue& dictionary, const QRectF& frame)
{
    const std::int32_t initialPage = integerWithValue(dictionary.value(u"ip"), 0);
    // Only the "s" presentation, which is also the default, is built; any other "pr" drops the
    // page element.
    if (stringValue(dictionary, u"pr").value_or(QStringLiteral("s")) != u"s")
        return nullptr;
    if (m_pageDepth == maximumPageNesting) {
        qCWarning(lcTavoFlex).noquote() << QStringLiteral("Rich ad nests pages more than %1 deep; the inner ones are skipped.")
                                               .arg(maximumPageNesting);
        return nullptr;
    }
    // A negative initial page is clamped to 0.
    auto pages = std::make_unique<TavoPagingScrollView>(frame, unsigned(std::max(initialPage, 0)));
    const std::optional<JSONValue> list = dictionary.value(u"p");
    // The page count is capped at maximumNumberOfPages. The extra pages are never read, so their
    // elements use no element slots.
    const qsizetype count = list && list->isArray()
        ? std::min<qsizetype>(list->size(), TavoPagingScrollView::maximumNumberOfPages)
        : 0;
    pages->setNumberOfPages(unsigned(count), m_containerView);
    // Raised around the recursive builds so that nested page elements see the depth; the matching
    // decrement restores it for sibling elements.
    ++m_pageDepth;
    for (qsizetype page = 0; page < count; ++page) {
        for (std::unique_ptr<View>& view : viewsFromArray(list->at(page).value(u"v")))
            pages->addContentSubview(std::move(view), unsigned(page));
    }
    --m_pageDepth;
    return pages;
}

Image TavoFlexAd::assetImageNamed(const QString& name)
{
    // One decode per asset: elements that show the same asset share its pixels.
    if (const auto decoded = m_decodedImages.find(name); decoded != m_decodedImages.end())
        return decoded->second;
    Image image;
    const auto asset = m_assets.find(name);
    // An asset larger than maximumAssetSize is not decoded and gives a null image.
    if (asset != m_assets.end() && asset->second.size() <= maximumAssetSize) {
        image = Image::imageWithData(asset->second);
        // A 1000×500 image counts 500000 pixels. If the running total plus that exceeds
        // maximumDecodedPixels, the image is left out and its pixels are not added.
        const qint64 pixels = qint64(image.qImage().width()) * image.qImage().height();
        if (!image.isNull() && m_decodedPixels + pixels > maximumDecodedPixels) {
            qCWarning(lcTavoFlex).noquote() << QStringLiteral("Rich ad images exceed %1 pixels; asset \"%2\" is left out.")
                                                   .arg(maximumDecodedPixels)
                                                   .arg(name);
            image = Image();
        }
        if (!image.isNull())
            m_decodedPixels += pixels;
    }
    // The result is cached even when it is null, so an asset that failed or went over the budget
    // is not decoded again.
    m_decodedImages.emplace(name, image);
    return image;
}

// ---- Colours ----

Color TavoFlexAd::primaryTextColor() const
{
    return cachedColor(cachedColors().primaryText, m_tavoDelegate, &TavoDelegate::primaryTextColor,
                       Color::whiteColor());
}

Color TavoFlexAd::secondaryTextColor() const
{
    return cachedColor(cachedColors().secondaryText, m_tavoDelegate, &TavoDelegate::secondaryTextColor,
                       Color::whiteColor());
}

Color TavoFlexAd::adBackgroundColor() const
{
    return cachedColor(cachedColors().adBackground, m_tavoDelegate, &TavoDelegate::adBackgroundColor,
                       Color::colorWithRed(0.443, 0.514, 0.631, 1.0));
}

void TavoFlexAd::resetCachedColorsForTesting()
{
    // Empties all three slots, so the next colour request asks its delegate again.
    cachedColors() = CachedColors();
}
