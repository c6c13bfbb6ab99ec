#pragma once

#include <QGraphicsView>

class QGraphicsScene;

// The desktop window showing the phone screen: the scene scaled to fit the
// window with its aspect kept. Mouse presses and touch points become the
// application's touches.
class ScreenView : public QGraphicsView {
    Q_OBJECT

public:
    explicit ScreenView(QGraphicsScene& scene);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    QPointF toScreen(const QPointF& viewportPoint) const;
    void sendMouse(int phase, QMouseEvent* event);
    bool m_mouseDown = false;
};
