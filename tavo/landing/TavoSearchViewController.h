#pragma once

#include "TavoModalViewController.h"

#include "platform/graphics/Image.h"
#include "platform/view/ImageView.h"
#include "platform/view/Window.h"
#include "platform/view/SearchBarDelegate.h"
#include "platform/view/TableViewDataSource.h"
#include "platform/view/TableViewDelegate.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <set>

class ActivityIndicatorView;
class TavoAd;
class TavoSearchBar;
class TavoURLDownload;
class TableView;
class WebView;

// The search page of a search ad. The banner's picture slides to the top
// of the screen and the page fades in below it: a live search bar (the
// advertiser's image on its left) exactly where the picture stopped, with
// the keyboard focus; the ad's help page below it, when the ad names one;
// and a list of suggestions that follows the typing.
//
// Suggestions: each change of the text (when the ad has a suggestion URL
// and the text is not empty) requests suggestion URL + "&query=" + the
// text ("?query=" when the URL has no query yet), then "&key=value" for
// each of the publisher's demographic values, all escaped so that the typed
// text stays one value. Requests run side by
// side; a reply is kept only when it belongs to the text now in the bar
// (TavoSuggestionReply reads it), so a slow reply for an older text never
// replaces a newer list. An unusable reply empties the list. Typing brings
// the list in front of the help page; clearing the text hides the list and
// brings the help page back.
//
// Searching (Return, or a tapped suggestion): the bar locks and loses its
// Cancel button, the ad reports a click whose data are the demographic
// values and "query" (exactly the text searched for), the list and the
// help page go and a spinner turns until the click's landing page takes
// over the screen; a failed click makes the ad's controller close the page.
// Cancel closes the page.
//
// The desktop has no on-screen keyboard: the keyboard is "shown" with a
// height of 0 when the field takes the focus and "hidden" when it loses it,
// and the list's height follows (keyboardDidShow / keyboardWillHide).
//
// Texts (typed, placeholder, suggestions) are plain text everywhere.
// Ownership: made shared (std::make_shared) by the ad controller, one per
// search-ad click; it holds the ad and its running suggestion downloads
// (cancelled when it goes); its views belong to its window. Main thread only.
class TavoSearchViewController : public TavoModalViewController,
                                 public SearchBarDelegate,
                                 public TableViewDataSource,
                                 public TableViewDelegate {
public:
    static constexpr qsizetype suggestionURLCapacity = 512;
    static constexpr double suggestionFontSize = 15.0;
    static constexpr double spinnerSize = 25.0;

    TavoSearchViewController();
    ~TavoSearchViewController() override;

    // Set by the ad controller before presenting.
    double searchBarHeight() const { return m_searchBarHeight; }
    void setSearchBarHeight(double height) { m_searchBarHeight = height; }
    void setTileImage(const Image& image) { m_tileImage = image; }
    void setPlaceholderText(const std::optional<QString>& text) { m_placeholderText = text; }
    const std::optional<QString>& webpageURL() const { return m_webpageURL; }
    void setWebpageURL(const std::optional<QString>& url) { m_webpageURL = url; }

    // Keeps the ad and takes over the screen from the ad view, sliding the
    // banner's picture to the top. The publisher is not owned.
    void presentFromView(View& adView, const std::shared_ptr<TavoAd>& ad, TavoDelegate* delegate);

    // The keyboard came up (its bounds) / is going: the list ends above it.
    void keyboardDidShow(const QRectF& keyboardBounds);
    void keyboardWillHide();

    // Reports the search of query as the ad's click; nothing for no query.
    void performSearch(const std::optional<QString>& query);
    // Lets go of the help page.
    void didReceiveMemoryWarning();

    // SearchBarDelegate.
    void searchBarTextDidBeginEditing(SearchBar&) override;
    void searchBarTextDidEndEditing(SearchBar&) override;
    void searchBarTextDidChange(SearchBar&, const QString& text) override;
    void searchBarSearchButtonClicked(SearchBar&) override;
    void searchBarCancelButtonClicked(SearchBar&) override;

    // TableViewDataSource and TableViewDelegate: one row per suggestion.
    int numberOfSectionsInTableView(TableView&) override { return 1; }
    int numberOfRowsInSection(TableView&, int section) override;
    std::unique_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;

    // The ad searched with.
    const std::shared_ptr<TavoAd>& originalAd() const { return m_originalAd; }
    // The page's parts, once loaded (nullptr before, and for parts taken away).
    TavoSearchBar* searchBar() const;
    TableView* suggestionTable() const;
    WebView* webView() const;
    ActivityIndicatorView* spinner() const;
    const std::optional<QStringList>& suggestionList() const { return m_suggestionList; }
    std::size_t activeSuggestionDownloadCount() const { return m_activeSuggestionDownloads.size(); }
    // The request URL for text.
    QString suggestionRequestURL(const QString& text) const;

protected:
    void loadViewWithBounds(const QRectF& bounds) override;
    void landingPageDidAppear() override;
    void landingPageDidDisappear() override;

private:
    void requestSuggestions(const QString& text);
    void suggestionDownloadDidSucceed(TavoURLDownload& download);
    void suggestionDownloadDidFail(TavoURLDownload& download);
    void forgetDownload(TavoURLDownload& download);
    void clearSuggestions();
    void setSuggestionListBottomInset(double inset);
    // The publisher's demographic values, in their order.
    QList<QPair<QString, QString>> demographicInfo() const;

    double m_searchBarHeight = 0;
    Image m_tileImage;
    std::optional<QString> m_placeholderText;
    std::optional<QString> m_webpageURL;
    std::shared_ptr<TavoAd> m_originalAd;
    QPointer<View> m_originalAdView;
    QPointer<TavoSearchBar> m_searchBar;
    QPointer<TableView> m_suggestionTable;
    QPointer<WebView> m_webView;
    QPointer<ActivityIndicatorView> m_spinner;
    // The list and the help page once a search took them off the page.
    std::unique_ptr<View> m_removedTable;
    std::unique_ptr<View> m_removedWebView;
    std::optional<QStringList> m_suggestionList;
    std::set<std::shared_ptr<TavoURLDownload>> m_activeSuggestionDownloads;
    bool m_observesKeyboard = false;
};
