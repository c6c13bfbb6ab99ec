#pragma once

#include <QGraphicsView>

#include <memory>

class TavoDelegate;
class TavoView;
class Window;

// The ad banner as a widget for any Qt Widgets program: it goes into the
// program's own layout and shows a TavoView, made with the program's
// delegate, scaled to the widget's width with the banner's 320 x 44 aspect
// kept (its height follows its width in layouts). Clicks on the widget reach
// the banner. Pages the component opens over the whole phone screen (landing
// pages) appear in a top-level window of their own while they are up.
//
// The delegate is not owned and must outlive the widget. Needs a
// QApplication.
class TavoBannerWidget : public QGraphicsView {
    Q_OBJECT

public:
    explicit TavoBannerWidget(TavoDelegate& delegate, QWidget* parent = nullptr);
    ~TavoBannerWidget() override;

    // The banner's size in points.
    static constexpr int bannerWidth = 320;
    static constexpr int bannerHeight = 44;

    TavoView& adView() const { return *m_adView; }
    // Asks for a replacement ad (see TavoView::requestFreshAd()).
    void requestFreshAd();

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showPagesWhileUp();

    std::unique_ptr<Window> m_window; // the banner's own window in the application's scene
    TavoView* m_adView;               // owned by m_window
};
