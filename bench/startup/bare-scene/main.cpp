// A bare Qt graphics scene the size of boing's screen: a background, a bar,
// a grid of rounded buttons with titles and a text line, in a graphics view
// on the same platform. It prints "first frame drawn after X s", counted
// from the start of the process as boing counts it, once the view's first
// paint has been handled, then quits.
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {
// Seconds since the process started, from /proc/self/stat (field 22).
double secondsSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double start = fields.value(22 - 3).toDouble() / double(sysconf(_SC_CLK_TCK));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9 - start;
}

class FirstPaint : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->parent() && qobject_cast<QGraphicsView*>(watched->parent()))
            QMetaObject::invokeMethod(this, [this] { report(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void report()
    {
        if (m_done)
            return;
        m_done = true;
        std::fprintf(stderr, "bare-scene: first frame drawn after %.3f s\n", secondsSinceProcessStart());
        QTimer::singleShot(0, qApp, &QApplication::quit);
    }
    bool m_done = false;
};

void fill(QGraphicsScene& scene)
{
    scene.setSceneRect(0, 0, 320, 480);
    scene.addRect(0, 0, 320, 480, Qt::NoPen, QColor(40, 40, 40));
    scene.addRect(0, 0, 320, 44, Qt::NoPen, QColor(110, 130, 160));
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(18);
    font.setBold(true);
    for (int i = 0; i < 24; ++i) {
        const QRectF frame(10 + (i % 4) * 76, 54 + (i / 4) * 60, 70, 50);
        QPainterPath path;
        path.addRoundedRect(frame, 8, 8);
        scene.addPath(path, QPen(Qt::black), QColor(230, 230, 230));
        auto* title = scene.addSimpleText(QStringLiteral("Sound %1").arg(i + 1), font);
        title->setPos(frame.left() + 4, frame.top() + 14);
    }
}
}

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    FirstPaint firstPaint;
    application.installEventFilter(&firstPaint);
    QGraphicsScene scene;
    fill(scene);
    QGraphicsView view(&scene);
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(320, 480);
    view.show();
    return application.exec();
}
