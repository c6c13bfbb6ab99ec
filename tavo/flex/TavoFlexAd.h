#pragma once

#include "TavoFlexAdAnimations.h"
#include "TavoFlexAdContainerView.h"
#include "TavoFlexAdDictionaryParsing.h"

#include "json/JSONValue.h"
#include "platform/base/Error.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

#include <QByteArray>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class TavoDelegate;
class TavoFlexAdDelegate;
class TavoURLDownload;
class View;

// A rich ad: the markup of an ad reply turned into a tree of element views
// under one container view, the ad's banner, after the images the markup
// names have been downloaded.
//
// Markup: "$" the assets to download (name -> {"u": URL}), "v" the elements
// back to front, "ta" the touchable area (the whole container when narrower
// or lower than 44 points), "itid" the initial touch-ignore time, "ucat"
// whether the animations start in one transaction. Elements by "t": "l"
// label, "i" image (an asset by name), "bg" gradient, "p" pages, "P" plain;
// each with "f" frame, "bgc" background, "a"/"ag" animations, "ut" tag and
// "cav" (any value: the view that pulses on a click). Values are read
// leniently (TavoFlexAdDictionaryParsing): whatever is absent or malformed
// takes its default, and an element that cannot be built is skipped while
// the others are built.
//
// Use: create(), then buildFlexAd(). The outcome goes to the delegate once:
// flexAdDidLoad() when every asset has arrived and the views are in the
// container, flexAd(..., error) when "$" is not an object or a download
// fails. Without downloads the outcome is reported inside buildFlexAd(), so
// the caller stores the flex ad before starting it.
//
// Limits against hostile markup (the rest of the ad still builds): at most
// maximumAssetCount assets (later entries are not fetched), each at most
// maximumAssetSize bytes (a larger download fails like any other) and
// decoded with the image checks of Image::imageWithData, at most
// maximumDecodedPixels of decoded asset images (an image over the budget is
// left out); at most maximumElementCount elements in all (later ones are not
// read), at most TavoPagingScrollView::maximumNumberOfPages pages per pages
// element, pages inside pages at most maximumPageNesting deep, label texts
// cut after maximumLabelTextLength (laying out megabytes of text at every
// draw would stall the banner).
//
// The three colours (primary and secondary text, ad background) are asked
// of the first publisher delegate that a flex ad needs them from and kept
// for the rest of the process.
//
// Ownership: shared (create()). The flex ad owns its downloads and, until
// takeContainerView(), its container; the delegates are not owned (the
// TavoFlexAdDelegate is a weak reference, the TavoDelegate a plain pointer
// that must outlive the build). Going away cancels the downloads. Main
// thread only.
class TavoFlexAd : public TavoFlexAdDictionaryParsing,
                   public TavoFlexAdAnimations,
                   public std::enable_shared_from_this<TavoFlexAd> {
public:
    static inline const QString errorDomain = QStringLiteral("kTavoFlexAdErrorDomain");
    enum ErrorCode {
        errorMalformedAssets = -1, // "$" is there but not an object
    };

    static constexpr std::size_t maximumAssetCount = 16;
    static constexpr qint64 maximumAssetSize = 2 * 1024 * 1024;
    static constexpr qint64 maximumDecodedPixels = 8 * 1024 * 1024;
    static constexpr int maximumElementCount = 256;
    static constexpr int maximumPageNesting = 4;
    // UTF-16 code units of a label's text; a longer text is cut.
    static constexpr qsizetype maximumLabelTextLength = 4096;

    enum class State { Building, Loaded, Failed };

    // A flex ad for markup with its container at frame; nothing is fetched
    // or built until buildFlexAd().
    static std::shared_ptr<TavoFlexAd> create(JSONValue markup, std::weak_ptr<TavoFlexAdDelegate> delegate,
                                              TavoDelegate* tavoDelegate, const QRectF& frame);
    ~TavoFlexAd();
    TavoFlexAd(const TavoFlexAd&) = delete;
    TavoFlexAd& operator=(const TavoFlexAd&) = delete;

    // Starts the asset downloads and sets up the container; builds the
    // views at once when nothing is to be fetched. Only the first call does
    // anything.
    void buildFlexAd();

    State state() const { return m_state; }
    // The container; it stays after takeContainerView() as long as the view
    // tree keeps it.
    TavoFlexAdContainerView* containerView() const { return m_containerView; }
    // Hands the container to whoever shows it; nothing when it was taken
    // before.
    std::unique_ptr<TavoFlexAdContainerView> takeContainerView();

    // Asset name -> bytes. Assets set before buildFlexAd() are not
    // downloaded (tools and fuzzing build from bytes at hand); every asset
    // is dropped once the views are built.
    const std::map<QString, QByteArray>& assets() const { return m_assets; }
    void setAssets(std::map<QString, QByteArray> assets) { m_assets = std::move(assets); }
    // The asset downloads still running.
    std::size_t downloadCount() const { return m_downloads.size(); }
    // The markup, until the views are built.
    const std::optional<JSONValue>& decodedMarkup() const { return m_decodedMarkup; }

    // The cached colours, fixed by the first delegate asked: white, white,
    // and red 0.443, green 0.514, blue 0.631 when it has no answer.
    Color primaryTextColor() const;
    Color secondaryTextColor() const;
    Color adBackgroundColor() const;
    // Forgets the cached colours, so a test can fix them anew.
    static void resetCachedColorsForTesting();

private:
    TavoFlexAd(JSONValue markup, std::weak_ptr<TavoFlexAdDelegate> delegate, TavoDelegate* tavoDelegate,
               const QRectF& frame);

    // Build steps.
    bool startAssetDownloads(const JSONValue& assetEntries);
    void setUpContainer(const JSONValue& markup);
    void downloadDidSucceed(TavoURLDownload& download);
    void downloadDidFail(TavoURLDownload& download);
    void cancelDownloads();
    void assetsDidFinishLoading();
    void didFailWithError(const Error& error);

    // Element builders; each gives nothing for an element it cannot build.
    std::vector<std::unique_ptr<View>> viewsFromArray(const std::optional<JSONValue>& array);
    std::unique_ptr<View> viewFromElement(const JSONValue& element);
    std::unique_ptr<View> labelFromDictionary(const JSONValue& dictionary, const QRectF& frame);
    std::unique_ptr<View> imageViewFromDictionary(const JSONValue& dictionary, const QRectF& frame);
    std::unique_ptr<View> gradientViewFromDictionary(const JSONValue& dictionary, const QRectF& frame);
    std::unique_ptr<View> plainViewFromDictionary(const JSONValue& dictionary, const QRectF& frame);
    std::unique_ptr<View> pagesViewFromDictionary(const JSONValue& dictionary, const QRectF& frame);
    // The asset's image, decoded once per asset; null when it is missing,
    // too large or no image.
    Image assetImageNamed(const QString& name);
    // Counts one more element read; false once the limit is reached.
    bool takeElementSlot();

    std::weak_ptr<TavoFlexAdDelegate> m_delegate;
    TavoDelegate* m_tavoDelegate;
    std::unique_ptr<TavoFlexAdContainerView> m_ownedContainer;
    QPointer<TavoFlexAdContainerView> m_containerView;
    std::optional<JSONValue> m_decodedMarkup;
    std::map<QString, QByteArray> m_assets;
    std::set<std::shared_ptr<TavoURLDownload>> m_downloads;
    State m_state = State::Building;
    bool m_started = false;

    // Bookkeeping of one build.
    std::map<QString, Image> m_decodedImages;
    qint64 m_decodedPixels = 0;
    int m_elementsRead = 0;
    int m_pageDepth = 0;
};
