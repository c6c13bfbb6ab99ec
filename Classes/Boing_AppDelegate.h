#pragma once

#include "platform/view/ApplicationDelegate.h"
#include "platform/view/InterfaceObject.h"

#include <QString>

#include <memory>

class Boing_ViewController;
class Window;

// The application's delegate: owns the window and the main screen's
// controller, both made by the interface file, and puts the screen into the
// window once the application has launched.
class Boing_AppDelegate : public ApplicationDelegate, public InterfaceObject {
public:
    Boing_AppDelegate();
    ~Boing_AppDelegate() override;

    Window* window() const { return m_window.get(); }
    void setWindow(std::unique_ptr<Window> window);
    Boing_ViewController* viewController() const { return m_viewController.get(); }
    void setViewController(std::unique_ptr<Boing_ViewController> viewController);

    // Hands the program's settings from the environment to the platform
    // before the application starts: BOING_DOCUMENTS_DIR (the documents
    // directory), BOING_RESOURCES_DIR (the bundle folder),
    // BOING_LOCATION_SOURCE (the position source) and BOING_CONTACTS_DIR
    // (the address book's folder). Unset or empty variables
    // leave the platform's defaults, except that the bundle folder is then
    // the one found next to executableDirectory, if any (see below).
    static void configurePlatformFromEnvironment(const QString& executableDirectory = QString());
    // The resources of a program in executableDirectory: share/boing beside
    // it when installed (bin/../share/boing), else the build's resources
    // folder beside the program's build folder; empty when neither exists.
    static QString resourcesNextTo(const QString& executableDirectory);

    void applicationDidFinishLaunching(Application& application) override;

    bool setOwnedOutlet(const QString& name, std::unique_ptr<InterfaceObject>& object) override;

private:
    // Declared in this order so the controller goes before the window.
    std::unique_ptr<Window> m_window;
    std::unique_ptr<Boing_ViewController> m_viewController;
};
