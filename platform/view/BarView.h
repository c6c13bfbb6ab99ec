#pragma once

#include "BarButtonItem.h"
#include "View.h"

#include <QMetaObject>

#include <memory>
#include <optional>
#include <vector>

// The common part of toolbars and navigation bars: the bar's look (a
// gradient in the bar style's colours, or in a tint colour), and the buttons
// on it, which the subclass places. A tap that begins on an enabled button
// highlights it while the finger stays on it and sends its action when the
// finger lifts there; taps elsewhere (or on a disabled button) do nothing.
class BarView : public View {
    Q_OBJECT

public:
    // The platform's codes.
    enum class BarStyle { Default = 0, Black = 1, BlackTranslucent = 2 };

    static constexpr double defaultHeight = 44;

    explicit BarView(const QRectF& frame = {});
    ~BarView() override;

    BarStyle barStyle() const { return m_barStyle; }
    void setBarStyle(BarStyle style);
    // An unknown code (from a publisher) falls back to the default style.
    static BarStyle barStyleFromCode(int code);
    // The colour the bar's gradient is made from, instead of the style's.
    std::optional<Color> tintColor() const { return m_tintColor; }
    void setTintColor(const std::optional<Color>& color);

    // Where each shown button is, in the bar's coordinates, in the order of
    // the subclass's items (spaces included, as their share of the width).
    virtual std::vector<QRectF> itemRects() const = 0;
    virtual std::vector<std::shared_ptr<BarButtonItem>> shownItems() const = 0;
    // The button at point, or nullptr (spaces are no buttons).
    BarButtonItem* itemAt(const QPointF& point) const;

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

protected:
    // The width an item takes: its own, or what its content needs.
    double contentWidth(const BarButtonItem& item) const;
    // Draws the background and every shown item.
    void drawRect(QPainter& painter, const QRectF& rect) override;
    // Whether the subclass draws its buttons with a border whatever their style.
    virtual bool bordersEveryButton() const { return false; }
    // Re-reads the items: called by subclasses when their items change.
    void itemsDidChange();

private:
    void drawItem(QPainter& painter, const BarButtonItem& item, const QRectF& rect, bool highlighted) const;
    Color baseColor() const;

    BarStyle m_barStyle = BarStyle::Default;
    std::optional<Color> m_tintColor;
    std::vector<QMetaObject::Connection> m_itemConnections;
    // The item a touch began on, and whether the finger is on it now.
    std::shared_ptr<BarButtonItem> m_trackedItem;
    bool m_trackedInside = false;
};
