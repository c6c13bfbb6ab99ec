#pragma once

#include <QGraphicsView>

class QGraphicsScene;

// The desktop window showing the phone screen: the scene scaled to fit the
// window with its aspect kept. Input goes through the scene: mouse and touch
// presses on views become the application's touches (see View), and
// embedded widgets get their own mouse, wheel and keyboard events.
class ScreenView : public QGraphicsView {
    Q_OBJECT

public:
    explicit ScreenView(QGraphicsScene& scene);

protected:
    void resizeEvent(QResizeEvent* event) override;
};
