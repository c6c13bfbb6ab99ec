#pragma once

#include "Responder.h"
#include "Touch.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <map>
#include <memory>
#include <vector>

class ApplicationDelegate;
class InterfaceObject;
class QGraphicsScene;
class View;
class Window;

// The running application: the screen's scene with its windows in key order,
// the status bar, touch delivery, and handing URLs to the desktop. Made on
// first use once a QApplication exists, and lives as long as it.
class Application : public QObject, public Responder {
    Q_OBJECT

public:
    // The application loop: makes the Qt application and the application,
    // reads the unattended-run options (see UnattendedRun), launches, shows
    // the screen in a desktop window and runs until quit. Returns the exit
    // status (2 for a bad command line, 1 when launching fails).
    static int main(int argc, char** argv);

    static Application& sharedApplication();
    // The application if it was made and is still there, else nullptr.
    static Application* existingApplication();

    ~Application() override;

    // The scene every window is in; its coordinates are screen points.
    QGraphicsScene& scene() const { return *m_scene; }

    // Loads the bundle's main interface file (the information key
    // "MainInterfaceFile", a JSON file in the bundle), which makes the
    // delegate and what it owns, then tells the delegate the application
    // finished launching. Logs and returns false when the file fails.
    bool launch();

    ApplicationDelegate* delegate() const { return m_delegate; }
    void setDelegate(ApplicationDelegate* delegate) { m_delegate = delegate; }

    // Windows on the screen, back to front in the order they were made key.
    std::vector<Window*> windows() const;
    Window* keyWindow() const;

    // The status bar along the top of the screen: 20 points high when shown,
    // an empty rectangle when hidden.
    bool isStatusBarHidden() const { return m_statusBarHidden; }
    void setStatusBarHidden(bool hidden) { m_statusBarHidden = hidden; }
    QRectF statusBarFrame() const;

    // Hands url to the desktop (browser, mail, phone, store). Only the
    // schemes http, https, mailto, tel, sms and those added with
    // addURLSchemes() are handed over: other schemes (file, data,
    // javascript, qrc...) could open or run local files, so they are refused
    // with one log line. Each call also writes
    // "openURL <url>" to stderr. On the offscreen platform nothing is handed
    // to a desktop; the URL is only recorded. Returns whether it was handed
    // over.
    bool openURL(const QUrl& url);
    // Lets openURL hand over these schemes too (a store's own scheme, added
    // by whoever opens such links). Letter case does not matter.
    void addURLSchemes(const QStringList& schemes);
    // The URLs handed over so far, oldest first.
    const QList<QUrl>& openedURLs() const { return m_openedURLs; }

    // Touch ids: the mouse is one finger; a touch screen's points follow.
    static constexpr int mouseTouchId = 0;
    static constexpr int firstTouchPointId = 1;

    // Touch input in screen points, by the id of the finger. A touch that
    // begins goes to touchTargetAt its point (nothing happens when that is
    // an embedded widget: only the scene's own mouse events reach those);
    // its later phases go to the same view while it stays in its window. A
    // finger that is already down cannot begin again.
    void sendTouch(int touchId, Touch::Phase phase, const QPointF& screenPoint);
    // The view that a press at screenPoint goes to, the rule the scene's
    // delivery follows: the windows front to back, the first one whose
    // pressTargetAt the point is not nullptr decides. nullptr when that is
    // an embedded item, or when no window takes the point.
    View* touchTargetAt(const QPointF& screenPoint) const;
    // The touch with this id while it is on the screen, else nullptr.
    const Touch* activeTouch(int touchId) const;
    // Touches still on the screen.
    std::size_t activeTouchCount() const { return m_touches.size(); }

signals:
    void keyWindowChanged();

private:
    friend class Window; // the key-window bookkeeping below
    void makeKey(Window* window);
    void windowWillGo(Window* window);
    friend class View; // begins the touches of the presses it takes
    // Begins touchId on view, which the scene chose; a touch of that id
    // still on the screen ended unseen and is cancelled first.
    void beginTouch(int touchId, View* view, const QPointF& screenPoint);

    Application();
    void restackWindows();
    void deliver(Touch& touch, Touch::Phase phase);

    QGraphicsScene* m_scene;
    std::unique_ptr<InterfaceObject> m_interfaceRoot; // the main interface file's root
    ApplicationDelegate* m_delegate = nullptr;
    std::vector<Window*> m_windows; // back to front; the last is key
    bool m_statusBarHidden = false;
    QList<QUrl> m_openedURLs;
    QStringList m_addedURLSchemes; // lower case
    // Shared so that a touch ended from inside its own delivery (its view
    // hidden in a handler) stays alive until that delivery returns.
    std::map<int, std::shared_ptr<Touch>> m_touches;
};
