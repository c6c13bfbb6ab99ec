#pragma once

#include "BarView.h"
#include "NavigationItem.h"
#include "platform/graphics/Font.h"

#include <QMetaObject>

#include <memory>
#include <vector>

// The bar along the top of a screen: the top navigation item's title in
// white bold type, centred, and its left button (with a rounded border) at
// the left. The title is cut short where it would run into the button.
class NavigationBar : public BarView {
    Q_OBJECT

public:
    static constexpr double edgeInset = 5;
    static constexpr double buttonHeight = 30;

    explicit NavigationBar(const QRectF& frame = {});
    ~NavigationBar() override;

    // The bar shows the last item.
    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return m_items; }
    void setItems(std::vector<std::shared_ptr<NavigationItem>> items);
    std::shared_ptr<NavigationItem> topItem() const;

    // Where the title is drawn (empty without a title).
    QRectF titleRect() const;
    static Font titleFont();

    std::vector<QRectF> itemRects() const override;
    std::vector<std::shared_ptr<BarButtonItem>> shownItems() const override;

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;
    bool bordersEveryButton() const override { return true; }
    void layoutSubviews() override { setNeedsDisplay(); }

private:
    void topItemDidChange();

    std::vector<std::shared_ptr<NavigationItem>> m_items;
    QMetaObject::Connection m_topItemConnection;
};
