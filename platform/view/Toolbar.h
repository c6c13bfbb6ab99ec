#pragma once

#include "BarView.h"

// A bar of buttons laid out from left to right, usually along the bottom of
// a screen. Its height is its frame's. Buttons keep their content width and
// stand a fixed gap apart; flexible spaces share the width left over equally
// (without any, the buttons are centred).
class Toolbar : public BarView {
    Q_OBJECT

public:
    // Space at the bar's ends and between two buttons.
    static constexpr double edgeInset = 6;
    static constexpr double itemGap = 10;

    explicit Toolbar(const QRectF& frame = {});

    const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return m_items; }
    void setItems(std::vector<std::shared_ptr<BarButtonItem>> items);

    std::vector<QRectF> itemRects() const override;
    std::vector<std::shared_ptr<BarButtonItem>> shownItems() const override { return m_items; }

protected:
    void layoutSubviews() override { setNeedsDisplay(); }

private:
    std::vector<std::shared_ptr<BarButtonItem>> m_items;
};
