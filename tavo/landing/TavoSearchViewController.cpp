/*
 * Runs the search page of a search ad on top of TavoModalViewController's takeover.
 * loadViewWithBounds puts a search bar across the top, with the suggestion table and the optional
 * help page sharing the area below. The bar's delegate calls then drive the page: each text change
 * starts a TavoURLDownload, which stays in m_activeSuggestionDownloads until its success or
 * failure callback forgets it. A reply updates m_suggestionList only when its identifier matches
 * the bar's current text, and the table reads that list through the data source methods. Return or
 * a tapped row calls performSearch, which reports the ad's click; Cancel calls relinquishScreen.
 */
#include "TavoSearchViewController.h"

#include "TavoSuggestionReply.h"

#include "platform/view/ActivityIndicatorView.h"
#include "platform/view/Label.h"
#include "platform/view/SearchBar.h"
#include "platform/view/TableView.h"
#include "platform/view/TableViewCell.h"
#include "platform/web/WebView.h"
#include "tavo/ads/TavoAd.h"
#include "tavo/ads/TavoAdRequest.h"
#include "tavo/ads/TavoDelegate.h"
#include "tavo/banner/TavoSearchBar.h"
#include "tavo/service/TavoURLDownload.h"

#include <QUrl>

namespace {
const QString queryKey = QStringLiteral("query");

// Helvetica at suggestionFontSize when the platform has it, otherwise the system font of that
// size.
Font suggestionFont()
{
    if (std::optional<Font> font =
            Font::fontWithName(QStringLiteral("Helvetica"), TavoSearchViewController::suggestionFontSize))
        return *font;
    return Font::systemFontOfSize(TavoSearchViewController::suggestionFontSize);
}
}

TavoSearchViewController::TavoSearchViewController() = default;

// Downloads are cancelled so their callbacks, which capture this, cannot run later. The views'
// delegate and data source are detached because the views belong to the base's window, which
// outlives this part of the object.
TavoSearchViewController::~TavoSearchViewController()
{
    for (const std::shared_ptr<TavoURLDownload>& download : m_activeSuggestionDownloads)
        download->cancel();
    if (m_searchBar)
        m_searchBar->setDelegate(nullptr);
    if (m_suggestionTable) {
        m_suggestionTable->setDataSource(nullptr);
        m_suggestionTable->setTableDelegate(nullptr);
    }
}

void TavoSearchViewController::presentFromView(View& adView, const std::shared_ptr<TavoAd>& ad,
                                               TavoDelegate* delegate)
{
    // The ad and the banner are stored before the takeover starts, so later searches and
    // suggestion requests can reach the ad; the base may still replace AdMoveToTop with None.
    m_originalAd = ad;
    m_originalAdView = &adView;
    commandeerScreenFromAdView(adView, Transition::AdMoveToTop, delegate);
}

TavoSearchBar* TavoSearchViewController::searchBar() const
{
    return m_searchBar.data();
}

TableView* TavoSearchViewController::suggestionTable() const
{
    return m_suggestionTable.data();
}

WebView* TavoSearchViewController::webView() const
{
    return m_webView.data();
}

ActivityIndicatorView* TavoSearchViewController::spinner() const
{
    return m_spinner.data();
}

// ---- The page ----

void TavoSearchViewController::loadViewWithBounds(const QRectF& bounds)
{
    view()->setBackgroundColor(Color::darkGrayColor());
    TavoDelegate* publisher = delegate();
    // Without a publisher, or with one that gives no style, the bar uses style 0 and no tint.
    const int barStyle = publisher ? publisher->embeddedWebViewBarStyle().value_or(0) : 0;
    const std::optional<Color> tint = publisher ? publisher->embeddedWebViewTintColor() : std::nullopt;

    auto searchBar = std::make_unique<TavoSearchBar>(QRectF(0, 0, bounds.width(), m_searchBarHeight), m_tileImage,
                                                     barStyle, tint);
    searchBar->setDelegate(this);
    searchBar->setPlaceholder(m_placeholderText.value_or(QString()));
    searchBar->setAutoresizingMask(View::FlexibleWidth);
    m_searchBar = view()->addSubview(std::move(searchBar));

    // The table and the help page share this frame. The table starts hidden, and the web view,
    // added later, lies in front of it until typing reorders them.
    const QRectF below(0, m_searchBarHeight, bounds.width(), bounds.height() - m_searchBarHeight);
    auto table = std::make_unique<TableView>(below);
    table->setDataSource(this);
    table->setTableDelegate(this);
    table->setScrollEnabled(true);
    table->setHidden(true);
    table->setAutoresizingMask(View::FlexibleWidth);
    m_suggestionTable = view()->addSubview(std::move(table));

    m_activeSuggestionDownloads.clear();

    if (m_webpageURL) {
        auto webView = std::make_unique<WebView>(below);
        webView->setAutoresizingMask(View::FlexibleWidth);
        webView->loadRequest(QUrl(*m_webpageURL));
        m_webView = view()->addSubview(std::move(webView));
    }
}

void TavoSearchViewController::landingPageDidAppear()
{
    // Keyboard callbacks act only while the page is fully shown; if the bar takes the focus here,
    // the list is sized as for a keyboard of height 0.
    m_observesKeyboard = true;
    if (m_searchBar && m_searchBar->becomeFirstResponder())
        keyboardDidShow(QRectF());
}

void TavoSearchViewController::landingPageDidDisappear()
{
    m_observesKeyboard = false;
}

void TavoSearchViewController::keyboardDidShow(const QRectF& keyboardBounds)
{
    setSuggestionListBottomInset(keyboardBounds.height());
}

void TavoSearchViewController::keyboardWillHide()
{
    setSuggestionListBottomInset(0);
}

// The table runs from below the bar to inset above the bottom: a root 480 high, a bar 44 high and
// inset 0 give a table 436 high. Before the view loads, nothing happens.
void TavoSearchViewController::setSuggestionListBottomInset(double inset)
{
    if (!m_suggestionTable || !isViewLoaded())
        return;
    const QRectF root = view()->bounds();
    m_suggestionTable->setFrame(QRectF(0, m_searchBarHeight, root.width(), root.height() - m_searchBarHeight - inset));
}

void TavoSearchViewController::didReceiveMemoryWarning()
{
    m_webView = nullptr;
}

// ---- The search bar ----

void TavoSearchViewController::searchBarTextDidBeginEditing(SearchBar&)
{
    // The desktop's keyboard takes no room on the screen.
    if (m_observesKeyboard)
        keyboardDidShow(QRectF());
}

void TavoSearchViewController::searchBarTextDidEndEditing(SearchBar&)
{
    if (m_observesKeyboard)
        keyboardWillHide();
}

void TavoSearchViewController::searchBarTextDidChange(SearchBar&, const QString& text)
{
    // Empty text brings the help page in front of the list; any other text sends it behind.
    if (m_webView && isViewLoaded()) {
        if (text.isEmpty())
            view()->bringSubviewToFront(m_webView);
        else
            view()->sendSubviewToBack(m_webView);
    }
    if (m_originalAd && m_originalAd->suggestionUrl() && !text.isEmpty()) {
        requestSuggestions(text);
        return;
    }
    // Without a suggestion URL, or with empty text, the list is hidden and emptied so that stale
    // rows do not show.
    if (m_suggestionTable)
        m_suggestionTable->setHidden(true);
    clearSuggestions();
}

void TavoSearchViewController::searchBarSearchButtonClicked(SearchBar& searchBar)
{
    performSearch(searchBar.text());
}

void TavoSearchViewController::searchBarCancelButtonClicked(SearchBar&)
{
    if (m_searchBar)
        m_searchBar->resignFirstResponder();
    relinquishScreen();
}

// ---- Suggestions ----

QList<QPair<QString, QString>> TavoSearchViewController::demographicInfo() const
{
    if (!m_originalAd)
        return {};
    // The values come from a TavoAdRequest built from the ad's own publisher and format; without
    // an ad there are none.
    return TavoAdRequest(m_originalAd->delegate(), m_originalAd->format()).userDemographicInfo();
}

QString TavoSearchViewController::suggestionRequestURL(const QString& text) const
{
    QString url;
    url.reserve(suggestionURLCapacity);
    // For a service URL with no '?', the result is that URL, then '?query=' and the escaped text,
    // then one escaped '&key=value' per demographic pair.
    url += m_originalAd ? m_originalAd->suggestionUrl().value_or(QString()) : QString();
    // The parameters follow the service's own; a URL without a query gets
    // one, rather than "&query=" glued onto its path.
    url += url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    // Every value is escaped whole ("&", "=", "+" and "?" too), so that
    // typed text can never turn into further parameters.
    url += QStringLiteral("query=") + TavoAdRequest::escapedQueryValue(text);
    for (const auto& [key, value] : demographicInfo())
        url += QLatin1Char('&') + TavoAdRequest::escapedQueryKey(key) + QLatin1Char('=')
            + TavoAdRequest::escapedQueryValue(value);
    return url;
}

void TavoSearchViewController::requestSuggestions(const QString& text)
{
    std::shared_ptr<TavoURLDownload> download = TavoURLDownload::create();
    // The typed text becomes the download's identifier, which the success callback compares with
    // the bar's current text.
    download->setDelegate(this);
    download->setIdentifier(text);
    download->setSuccessSelector([this](TavoURLDownload& done) { suggestionDownloadDidSucceed(done); });
    download->setFailureSelector([this](TavoURLDownload& done) { suggestionDownloadDidFail(done); });
    // Held before the load: a URL that fails at once reports inside it.
    m_activeSuggestionDownloads.insert(download);
    download->loadContentsOfURLAtString(suggestionRequestURL(text));
}

void TavoSearchViewController::suggestionDownloadDidSucceed(TavoURLDownload& download)
{
    // A reply for text no longer in the bar is ignored. Otherwise the old list is cleared first,
    // so an empty or unreadable reply leaves zero rows.
    if (m_searchBar && download.identifier() == m_searchBar->text()) {
        m_suggestionList.reset();
        const QStringList suggestions = TavoSuggestionReply::suggestionsFromData(download.data().value_or(QByteArray()));
        if (!suggestions.isEmpty()) {
            if (m_suggestionTable)
                m_suggestionTable->setHidden(false);
            m_suggestionList = suggestions;
        }
        if (m_suggestionTable)
            m_suggestionTable->reloadData();
    }
    // This also runs for ignored replies, so every finished download leaves the set.
    forgetDownload(download);
}

void TavoSearchViewController::suggestionDownloadDidFail(TavoURLDownload& download)
{
    if (m_searchBar)
        m_searchBar->searchBar()->setEditable(true);
    forgetDownload(download);
}

void TavoSearchViewController::forgetDownload(TavoURLDownload& download)
{
    download.cancel();
    // Erasing it from the set drops the set's ownership of the download.
    m_activeSuggestionDownloads.erase(download.shared_from_this());
}

void TavoSearchViewController::clearSuggestions()
{
    m_suggestionList.reset();
    if (m_suggestionTable)
        m_suggestionTable->reloadData();
}

int TavoSearchViewController::numberOfRowsInSection(TableView&, int)
{
    return m_suggestionList ? int(m_suggestionList->size()) : 0;
}

std::unique_ptr<TableViewCell> TavoSearchViewController::cellForRowAtIndexPath(TableView& tableView,
                                                                               const IndexPath& indexPath)
{
    // A row outside the current list yields no cell.
    if (!m_suggestionList || indexPath.row < 0 || indexPath.row >= m_suggestionList->size())
        return nullptr;
    const QString& suggestion = m_suggestionList->at(indexPath.row);
    // The suggestion is its cell's identifier: a row whose text stays keeps its cell.
    std::unique_ptr<TableViewCell> cell = tableView.dequeueReusableCellWithIdentifier(suggestion);
    if (!cell) {
        cell = std::make_unique<TableViewCell>(TableViewCell::Style::Default, suggestion);
        cell->textLabel()->setText(suggestion);
        cell->textLabel()->setFont(suggestionFont());
    }
    return cell;
}

void TavoSearchViewController::didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
{
    // The search uses the text shown in the selected cell; when the table gives no cell, nothing
    // happens.
    if (TableViewCell* cell = tableView.cellForRowAtIndexPath(indexPath))
        performSearch(cell->textLabel()->text());
}

// ---- Searching ----

void TavoSearchViewController::performSearch(const std::optional<QString>& query)
{
    if (!query || !m_originalAd)
        return;
    if (m_searchBar) {
        m_searchBar->searchBar()->setEditable(false);
        m_searchBar->setShowsCancelButton(false);
    }

    QList<JSONValue::Member> data;
    // A demographic value named 'query' is left out, so the click data hold exactly one 'query',
    // the searched text, appended last.
    for (const auto& [key, value] : demographicInfo()) {
        if (key != queryKey)
            data.append({key, JSONValue(value)});
    }
    data.append({queryKey, JSONValue(*query)});
    // The ad may report at once (a click URL it cannot load): the page must
    // still be whole then, and the ad must outlive the report.
    const std::shared_ptr<TavoAd> ad = m_originalAd;
    const QRectF listFrame = m_suggestionTable ? m_suggestionTable->frame() : QRectF();

    // Removed views are kept in m_removedTable and m_removedWebView rather than dropped. The
    // list's frame is read before this, so the spinner can be centred where the list was.
    if (m_suggestionTable && m_suggestionTable->superview())
        m_removedTable = m_suggestionTable->removeFromSuperview();
    if (m_webView && m_webView->superview())
        m_removedWebView = m_webView->removeFromSuperview();
    if (m_searchBar)
        m_searchBar->setText(*query);

    if (isViewLoaded() && !m_spinner) {
        auto spinner = std::make_unique<ActivityIndicatorView>(ActivityIndicatorView::Style::White);
        const QPointF centre = listFrame.center();
        // The spinner is spinnerSize square around that centre: for a list centred at (160, 262),
        // it spans 147.5 to 172.5 across.
        spinner->setFrame(QRectF(centre.x() - spinnerSize / 2, centre.y() - spinnerSize / 2, spinnerSize, spinnerSize));
        m_spinner = view()->addSubview(std::move(spinner));
        m_spinner->startAnimating();
    }
    // The data go as one JSON object whose members are all strings.
    ad->clickWithData(JSONValue::object(data));
}
