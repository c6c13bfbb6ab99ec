#pragma once

#include "InterfaceObject.h"
#include "Responder.h"

#include <QPointer>

#include <memory>

class View;

// Manages one screen's root view. The controller is the view's next
// responder, and passes touches on to the view's superview.
//
// The controller owns its view while the view is outside the tree; once the
// view is added to a superview, the superview owns it (and the controller
// keeps pointing at it until it goes).
class ViewController : public Responder, public InterfaceObject {
public:
    ViewController();
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The root view, made by loadView() on first use.
    View* view();
    bool isViewLoaded() const { return !m_view.isNull(); }
    void setView(std::unique_ptr<View> view);

    Responder* nextResponder() const override;

    // Interface files give a controller its root view through "view".
    bool setOwnedOutlet(const QString& name, std::unique_ptr<InterfaceObject>& object) override;

protected:
    // Makes the root view when none was given: a plain view the size of the
    // application frame.
    virtual void loadView();
    virtual void viewDidLoad() { }

private:
    friend class View; // clears m_view when the view goes
    void releaseView();

    QPointer<View> m_view;
};
