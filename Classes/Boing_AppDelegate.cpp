/*
 * Reads environment settings into the platform before launch and receives the window and main
 * controller from the interface file by outlet name. Once launching has finished, it puts the
 * controller's view into the window, shows the window and starts the start-up log, so both outlets
 * must be set before then.
 */
#include "Boing_AppDelegate.h"

#include "Boing_StartupLog.h"
#include "Boing_ViewController.h"

#include "platform/contacts/AddressBook.h"
#include "platform/core/Bundle.h"
#include "platform/core/Paths.h"
#include "platform/device/LocationProvider.h"
#include "platform/view/Window.h"

#include <QDir>
#include <QtGlobal>

Boing_AppDelegate::Boing_AppDelegate() = default;

Boing_AppDelegate::~Boing_AppDelegate()
{
    // The controller is let go before the window that its view was added to.
    m_viewController.reset();
    m_window.reset();
}

void Boing_AppDelegate::configurePlatformFromEnvironment(const QString& executableDirectory)
{
    // For the documents and resources folders, an empty variable counts as unset, so the platform
    // default stays.
    if (const QString documents = qEnvironmentVariable("BOING_DOCUMENTS_DIR"); !documents.isEmpty())
        Paths::setDocumentsDirectory(documents);
    QString resources = qEnvironmentVariable("BOING_RESOURCES_DIR");
    if (resources.isEmpty() && !executableDirectory.isEmpty())
        resources = resourcesNextTo(executableDirectory);
    if (!resources.isEmpty())
        Bundle::main().setResourcePath(resources);
    // These two are handed on even when unset, as an empty string.
    LocationProvider::setSystemSource(qEnvironmentVariable("BOING_LOCATION_SOURCE"));
    AddressBook::setSystemDirectory(qEnvironmentVariable("BOING_CONTACTS_DIR"));
}

QString Boing_AppDelegate::resourcesNextTo(const QString& executableDirectory)
{
    // Relative to the program, so that an installed tree can move.
    for (const char* relative : {"../share/boing", "../resources"}) {
        // For /opt/boing/bin this tries /opt/boing/share/boing, then /opt/boing/resources;
        // cleanPath removes the "..".
        const QString candidate = QDir::cleanPath(QDir(executableDirectory).filePath(QLatin1String(relative)));
        if (QDir(candidate).exists())
            return candidate;
    }
    return {};
}

void Boing_AppDelegate::setWindow(std::unique_ptr<Window> window)
{
    m_window = std::move(window);
}

void Boing_AppDelegate::setViewController(std::unique_ptr<Boing_ViewController> viewController)
{
    m_viewController = std::move(viewController);
}

void Boing_AppDelegate::applicationDidFinishLaunching(Application&)
{
    // Without both outlets nothing is shown and the start-up log never starts.
    if (!m_window || !m_viewController)
        return;
    m_window->addSubview(m_viewController->view());
    m_window->makeKeyAndVisible();
    Boing_StartupLog::start();
}

bool Boing_AppDelegate::setOwnedOutlet(const QString& name, std::unique_ptr<InterfaceObject>& object)
{
    if (name == QLatin1String("window")) {
        std::unique_ptr<Window> window;
        // A false from takeAs, for an object of another type, refuses the outlet; names other than
        // these two are refused as well.
        if (!takeAs(object, window))
            return false;
        setWindow(std::move(window));
        return true;
    }
    if (name == QLatin1String("viewController")) {
        std::unique_ptr<Boing_ViewController> controller;
        if (!takeAs(object, controller))
            return false;
        setViewController(std::move(controller));
        return true;
    }
    return false;
}
