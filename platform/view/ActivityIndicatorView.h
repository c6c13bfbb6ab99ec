#pragma once

#include "View.h"

// The spinning wheel shown while something is under way: twelve spokes
// fading round a circle, turned by a layer animation. It animates only
// between startAnimating() and stopAnimating() and only while it is in a
// view tree, so a stopped or detached indicator costs no frames. Stopped, it
// hides itself unless told otherwise. It takes no touches.
class ActivityIndicatorView : public View {
    Q_OBJECT

public:
    // The platform's codes.
    enum class Style { WhiteLarge = 0, White = 1, Gray = 2 };

    // Key of the turning animation on the layer.
    static inline const QString spinAnimationKey = QStringLiteral("ActivityIndicatorSpin");
    // Seconds for one turn.
    static constexpr double turnDuration = 1.0;

    // A view of the style's size (37 points for WhiteLarge, else 20) at the origin.
    explicit ActivityIndicatorView(Style style = Style::White);
    static QSizeF sizeForStyle(Style style);

    Style style() const { return m_style; }
    void setStyle(Style style);
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;
    void didMoveToSuperview() override;

private:
    void updateSpin();

    Style m_style;
    bool m_hidesWhenStopped = true;
    bool m_animating = false;
};
