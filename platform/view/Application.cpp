/*
 * Runs the application: main makes the Qt application, checks the unattended-run options, creates
 * the single Application, loads the main interface file and shows its scene until the loop exits.
 * The Application holds one graphics scene in screen points. Windows are kept in m_windows back to
 * front, and makeKey and windowWillGo, called by Window, keep that list, each window's z value and
 * the scene's items in step. Touches are kept by finger id in m_touches: sendTouch and beginTouch
 * create, update and remove them, and deliver hands each phase to the touch's view, letting an
 * enclosing scroll view take over a drag.
 */
#include "Application.h"

#include "ApplicationDelegate.h"
#include "platform/core/Bundle.h"
#include "platform/core/Clock.h"
#include "Event.h"
#include "InterfaceFile.h"
#include "platform/core/Log.h"
#include "Screen.h"
#include "ScreenView.h"
#include "ScrollView.h"
#include "UnattendedRun.h"
#include "Window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>
#include <cstdio>

namespace {
// The one Application, set by sharedApplication and cleared by the destructor; existingApplication
// reads it without creating one.
Application* instance = nullptr;

constexpr double statusBarHeight = 20;

// Schemes openURL always accepts, written in lower case because the URL's scheme is lowered before
// the lookup.
const QStringList genericSchemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                                    QStringLiteral("tel"), QStringLiteral("sms")};
}

int Application::main(int argc, char** argv)
{
    Log::install();
    QApplication qtApplication(argc, argv);
    QString error;
    // The arguments are parsed before the Application exists, so a bad command line exits with
    // status 2 without loading any interface file.
    const std::optional<UnattendedRun> run = UnattendedRun::fromArguments(QCoreApplication::arguments(), &error);
    if (!run) {
        std::fprintf(stderr, "%s\n", qPrintable(error.trimmed()));
        return 2;
    }
    Application& application = sharedApplication();
    // Stays 1 when launch fails: the loop is never run, and launch has already logged why.
    int status = 1;
    if (application.launch()) {
        // The screen lives on this stack frame, so it is destroyed when main returns, after the
        // application below is deleted.
        ScreenView screen(application.scene());
        screen.show();
        run->start(application, screen);
        status = QApplication::exec();
    }
    // Tear the screens down while Qt is still there.
    delete &application;
    return status;
}

Application& Application::sharedApplication()
{
    if (!instance) {
        Q_ASSERT(QCoreApplication::instance());
        // Parented to the QCoreApplication instance (see the constructor), so the Qt application
        // must already exist; main creates it first.
        instance = new Application;
    }
    return *instance;
}

Application* Application::existingApplication()
{
    return instance;
}

Application::Application()
    : QObject(QCoreApplication::instance())
    , m_scene(new QGraphicsScene(this))
{
    m_scene->setSceneRect(Screen::mainScreen().bounds());
    // NoIndex makes the scene scan its items for lookups instead of keeping a spatial index.
    m_scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    m_scene->setBackgroundBrush(Qt::black);
}

Application::~Application()
{
    // When launch set the delegate, it is the interface root object itself, so the pointer is
    // cleared before the root is destroyed.
    m_delegate = nullptr;
    m_interfaceRoot.reset();
    // Windows belong to their owners, not to the scene.
    for (QGraphicsItem* item : m_scene->items()) {
        // removeItem hands ownership back, so the scene's own destruction later deletes none of
        // these windows; child items leave along with their top-level parent.
        if (!item->parentItem())
            m_scene->removeItem(item);
    }
    m_windows.clear();
    // From here existingApplication returns nullptr, and sharedApplication would make a new
    // application.
    instance = nullptr;
}

bool Application::launch()
{
    // The interface name comes from the bundle's information key, defaulting to MainWindow; the
    // resource looked up is that name with the json extension.
    const QString name = Bundle::main().objectForInfoDictionaryKey(QStringLiteral("MainInterfaceFile"))
                             .value_or(QStringLiteral("MainWindow"));
    const std::optional<QString> path = Bundle::main().pathForResource(name, QStringLiteral("json"));
    // This message is reported only when no resource is found; otherwise it is passed to
    // InterfaceFile::load, which can replace it.
    QString error = QStringLiteral("no such resource in %1").arg(Bundle::main().resourcePath());
    std::unique_ptr<InterfaceObject> root = path ? InterfaceFile::load(*path, &error) : nullptr;
    // A root that loads but is no ApplicationDelegate is refused too, and is destroyed with root
    // on the false return.
    auto* delegate = dynamic_cast<ApplicationDelegate*>(root.get());
    if (!delegate) {
        qCWarning(lcPlatform).noquote() << QStringLiteral("Could not load the interface file \"%1\": %2")
                       .arg(name, root ? QStringLiteral("its root is no application delegate") : error);
        return false;
    }
    // Ownership moves into the application before the delegate is told, so the delegate and what
    // it owns outlive this call.
    m_interfaceRoot = std::move(root);
    m_delegate = delegate;
    delegate->applicationDidFinishLaunching(*this);
    return true;
}

std::vector<Window*> Application::windows() const
{
    return m_windows;
}

Window* Application::keyWindow() const
{
    // The key window is the last one in the back-to-front list; an empty list gives nullptr.
    return m_windows.empty() ? nullptr : m_windows.back();
}

QRectF Application::statusBarFrame() const
{
    if (m_statusBarHidden)
        return {};
    return {0, 0, Screen::mainScreen().bounds().width(), statusBarHeight};
}

void Application::makeKey(Window* window)
{
    if (keyWindow() == window)
        return;
    // A window made key again is moved to the end, so the list holds no duplicates: [A, B, C] with
    // makeKey(A) becomes [B, C, A].
    m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), window), m_windows.end());
    m_windows.push_back(window);
    // The window joins the scene only the first time; later calls just reorder it.
    if (window->scene() != m_scene)
        m_scene->addItem(window);
    // Z values follow list positions: for [B, C, A], B gets 0, C 1 and A 2, so the key window
    // draws on top.
    restackWindows();
    emit keyWindowChanged();
}

void Application::windowWillGo(Window* window)
{
    // Read before erasing, since removing the key window changes what keyWindow returns. Only that
    // case emits keyWindowChanged, and the windows left keep their old z values.
    const bool wasKey = keyWindow() == window;
    m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), window), m_windows.end());
    if (window->scene() == m_scene)
        m_scene->removeItem(window);
    if (wasKey)
        emit keyWindowChanged();
}

void Application::restackWindows()
{
    for (std::size_t i = 0; i < m_windows.size(); ++i)
        m_windows[i]->setZValue(double(i));
}

bool Application::openURL(const QUrl& url)
{
    // Every call is logged and flushed, including URLs refused below.
    std::fprintf(stderr, "openURL %s\n", url.toEncoded().constData());
    std::fflush(stderr);
    const QString scheme = url.scheme().toLower();
    // An invalid URL is refused whatever its scheme. Schemes are compared in lower case, matching
    // how addURLSchemes stores them.
    if (!url.isValid() || !(genericSchemes.contains(scheme) || m_addedURLSchemes.contains(scheme))) {
        qCWarning(lcPlatform).noquote() << QStringLiteral("Not opening a URL with the scheme \"%1\": only web, mail, phone, "
                                  "message and store links are handed to the desktop.")
                       .arg(url.scheme());
        return false;
    }
    // Recorded before the offscreen check, so openedURLs also lists accepted URLs that no desktop
    // received.
    m_openedURLs.append(url);
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return true;
    return QDesktopServices::openUrl(url);
}

void Application::addURLSchemes(const QStringList& schemes)
{
    for (const QString& scheme : schemes) {
        // Empty schemes are skipped, and each is stored once in lower case: adding HTTPS and then
        // https leaves one entry.
        if (!scheme.isEmpty() && !m_addedURLSchemes.contains(scheme.toLower()))
            m_addedURLSchemes.append(scheme.toLower());
    }
}

View* Application::touchTargetAt(const QPointF& screenPoint) const
{
    // Walks the windows front to back, the reverse of the list, so the key window is asked first.
    // The first non-null press target ends the search even when it is no View.
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it) {
        Window* window = *it;
        if (QGraphicsItem* target = window->pressTargetAt(window->convertPoint(screenPoint, nullptr)))
            return dynamic_cast<View*>(target);
    }
    return nullptr;
}

const Touch* Application::activeTouch(int touchId) const
{
    const auto found = m_touches.find(touchId);
    return found == m_touches.end() ? nullptr : found->second.get();
}

void Application::sendTouch(int touchId, Touch::Phase phase, const QPointF& screenPoint)
{
    if (phase == Touch::Phase::Began) {
        if (m_touches.count(touchId))
            return; // a finger cannot go down twice
        // A began touch with no target view is dropped, so its later phases find no entry and are
        // ignored.
        if (View* view = touchTargetAt(screenPoint))
            beginTouch(touchId, view, screenPoint);
        return;
    }
    const auto found = m_touches.find(touchId);
    if (found == m_touches.end())
        return;
    // This copy of the shared pointer keeps the touch alive if a handler ends or replaces it
    // during deliver.
    const std::shared_ptr<Touch> touch = found->second;
    touch->update(phase, screenPoint, Clock::current().now());
    deliver(*touch, phase);
    if (phase == Touch::Phase::Ended || phase == Touch::Phase::Cancelled) {
        // Looked up again because deliver may have erased or replaced the entry. Only this same
        // touch is erased, so a new touch begun under this id during delivery survives.
        const auto still = m_touches.find(touchId);
        if (still != m_touches.end() && still->second == touch)
            m_touches.erase(still);
    }
}

void Application::beginTouch(int touchId, View* view, const QPointF& screenPoint)
{
    // Goes through sendTouch's cancel path, so the old touch's view gets touchesCancelled and its
    // entry is removed before the new touch is stored.
    if (m_touches.count(touchId))
        sendTouch(touchId, Touch::Phase::Cancelled, screenPoint);
    auto touch = std::make_shared<Touch>(view, view->window(), screenPoint, Clock::current().now());
    m_touches[touchId] = touch;
    deliver(*touch, Touch::Phase::Began);
}

void Application::deliver(Touch& touch, Touch::Phase phase)
{
    View* view = touch.view();
    // A view taken out of the touch's window stops receiving its touches.
    if (!view || !touch.window() || view->window() != touch.window())
        return;
    TouchSet all;
    // The event carries every active touch, while the set handed to the view holds only the one
    // being delivered.
    for (const auto& [id, active] : m_touches)
        all.add(active.get());
    const Event event(all, touch.timestamp());
    const TouchSet touches{&touch};
    // A scroll view watches the touches on its content and takes over one
    // that turns into a drag: the content gets it as cancelled.
    ScrollView* scroller = ScrollView::enclosingScrollView(*view);
    if (scroller && phase == Touch::Phase::Began)
        scroller->contentTouchBegan(touch);
    if (scroller && phase == Touch::Phase::Moved && scroller->interceptsTouch(touch)) {
        const QPointer<ScrollView> taker(scroller); // the content's handler may remove it
        view->touchesCancelled(touches, event);
        // Later phases of this touch go to the scroll view; if it was deleted, the QPointer yields
        // nullptr and the check at the top drops them.
        touch.setView(taker);
        return;
    }
    switch (phase) {
    case Touch::Phase::Began:
        view->touchesBegan(touches, event);
        break;
    case Touch::Phase::Moved:
    // A stationary touch is delivered as a move.
    case Touch::Phase::Stationary:
        view->touchesMoved(touches, event);
        break;
    case Touch::Phase::Ended:
        view->touchesEnded(touches, event);
        break;
    case Touch::Phase::Cancelled:
        view->touchesCancelled(touches, event);
        break;
    }
}
