/*
 * Creates the root view lazily and keeps the view and controller pointing at each other. view()
 * calls loadView() and then viewDidLoad() only when no view exists yet. setView() and
 * releaseView() keep the view's back-pointer in step with m_view. releaseView() deletes the view
 * only when no superview holds it.
 */
#include "ViewController.h"

#include "Screen.h"
#include "View.h"

ViewController::ViewController() = default;

ViewController::~ViewController()
{
    releaseView();
}

View* ViewController::view()
{
    if (!m_view) {
        // loadView() may leave m_view null; viewDidLoad() then does not run, and the next call
        // tries again.
        loadView();
        if (m_view)
            viewDidLoad();
    }
    return m_view.data();
}

void ViewController::setView(std::unique_ptr<View> view)
{
    releaseView();
    if (!view)
        return;
    m_view = view.release();
    m_view->m_viewController = this;
}

void ViewController::loadView()
{
    setView(std::make_unique<View>(Screen::mainScreen().applicationFrame()));
}

void ViewController::releaseView()
{
    if (!m_view)
        return;
    View* view = m_view.data();
    m_view = nullptr;
    view->m_viewController = nullptr;
    // A view in the tree belongs to its superview; otherwise it is ours.
    if (!view->superview())
        delete view;
}

Responder* ViewController::nextResponder() const
{
    return m_view ? m_view->superview() : nullptr;
}

bool ViewController::setOwnedOutlet(const QString& name, std::unique_ptr<InterfaceObject>& object)
{
    std::unique_ptr<View> view;
    if (name != QLatin1String("view") || !takeAs(object, view))
        return false;
    setView(std::move(view));
    return true;
}
