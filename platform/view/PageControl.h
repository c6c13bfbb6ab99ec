#pragma once

#include "View.h"

#include <QSizeF>

// A row of dots, one per page, the current one white and the others grey,
// centred in the view. With hidesForSinglePage it shows nothing for one
// page (or none). It draws at most as many dots as fit its width.
class PageControl : public View {
    Q_OBJECT

public:
    static constexpr double dotDiameter = 6;
    static constexpr double dotSpacing = 10;

    explicit PageControl(const QRectF& frame = {});

    int numberOfPages() const { return m_numberOfPages; }
    // Negative counts are 0; the current page follows into range.
    void setNumberOfPages(int pages);
    int currentPage() const { return m_currentPage; }
    // Clamped to the pages there are.
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return m_hidesForSinglePage; }
    void setHidesForSinglePage(bool hides);
    // Whether the dots are hidden (one page or none, and hidesForSinglePage).
    bool hidesDots() const;

    // The size that shows pages dots.
    static QSizeF sizeForNumberOfPages(int pages);

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    int m_numberOfPages = 0;
    int m_currentPage = 0;
    bool m_hidesForSinglePage = false;
};
