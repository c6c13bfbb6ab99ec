#pragma once

class Event;
class TouchSet;

// An object that takes part in the responder chain: views, view controllers,
// windows and the application. A touch goes to the view it began in; a
// responder that does not handle a phase passes it to its next responder.
class Responder {
public:
    virtual ~Responder() = default;

    // The next object up the chain, or nullptr at its end.
    virtual Responder* nextResponder() const { return nullptr; }

    // The defaults pass the touches on to nextResponder().
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);
};
