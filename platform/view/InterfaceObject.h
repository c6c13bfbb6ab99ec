#pragma once

#include <QString>

#include <functional>
#include <memory>

class Control;

// An object that an interface file can make and connect: it takes the
// objects made for its outlets, names its actions for the file's controls,
// and is told when the whole file is loaded.
class InterfaceObject {
public:
    virtual ~InterfaceObject() = default;

    // Takes an object the file made for the outlet name (the receiver owns
    // it from now on). Returns false, leaving object alone, for an outlet it
    // does not have or an object of the wrong kind.
    virtual bool setOwnedOutlet(const QString& name, std::unique_ptr<InterfaceObject>& object) { return false; }
    // Points the outlet name at an object owned elsewhere in the file.
    virtual bool setOutlet(const QString& name, InterfaceObject* object) { return false; }
    // The action a control's target-action connection names, or none.
    virtual std::function<void(Control& sender)> actionNamed(const QString& name) { return {}; }
    // Sent to every object of the file, in the order they were made, once
    // all of them are made and connected.
    virtual void awakeFromNib() { }

    // Moves object into owner when it is a T; leaves it alone otherwise.
    template <typename T>
    static bool takeAs(std::unique_ptr<InterfaceObject>& object, std::unique_ptr<T>& owner)
    {
        auto* typed = dynamic_cast<T*>(object.get());
        if (!typed)
            return false;
        object.release();
        owner.reset(typed);
        return true;
    }
};
