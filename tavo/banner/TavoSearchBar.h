#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/view/View.h"

#include <QString>

#include <memory>
#include <optional>

class ImageView;
class SearchBar;
class SearchBarDelegate;

// A search bar with the advertiser's image on its left: the image sits in
// a bevelled tile (as on the classic banner) on a strip of the bar's own
// background, and the real search bar (a text field and a Cancel button)
// fills the rest. Used live on the search page and, as a picture, in the
// search banner.
//
// The field takes no auto-correction and no auto-capitalization (a desktop
// field does neither) and shows its Cancel button. The delegate and the
// texts pass through to the inner bar. Main thread only.
class TavoSearchBar : public View {
    Q_OBJECT

public:
    // image may be null (no tile: the bar takes the whole frame); barStyle
    // is the platform's code; tint may be nothing.
    TavoSearchBar(const QRectF& frame, const Image& tileImage, int barStyle, const std::optional<Color>& tintColor);
    ~TavoSearchBar() override;

    SearchBarDelegate* delegate() const;
    void setDelegate(SearchBarDelegate* delegate);
    QString text() const;
    void setText(const QString& text);
    QString placeholder() const;
    void setPlaceholder(const QString& placeholder);
    void setShowsCancelButton(bool shows);
    bool becomeFirstResponder();
    void resignFirstResponder();
    bool canBecomeFirstResponder() const { return true; }

    SearchBar* searchBar() const { return m_searchBar; }
    ImageView* tileImageView() const { return m_tileImageView; }

    // An image view of frame's size: the 1-pixel-wide left edge of
    // searchBar's picture repeated across the width, with image drawn in
    // its bevelled tile where the classic banner puts it.
    static std::unique_ptr<ImageView> tileImageViewWithFrame(const QRectF& frame, const Image& image,
                                                             SearchBar& searchBar);

private:
    ImageView* m_tileImageView = nullptr; // a subview, or nullptr
    SearchBar* m_searchBar = nullptr;     // a subview
};
