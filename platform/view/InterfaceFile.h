#pragma once

#include "InterfaceObject.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Loads an interface file: a JSON description of the objects an application
// starts with (its delegate, window, view controllers and their views) and of
// their connections.
//
//   {
//     "statusBarHidden": true,
//     "root": {"class": "AppDelegate", "outlets": {
//       "window": {"class": "Window", "backgroundColor": [0, 1]},
//       "viewController": {"class": "MainController", "id": "main", "view": {
//         "class": "View", "frame": [0, 0, 320, 480], "subviews": [
//           {"class": "Button", "frame": [10, 10, 70, 50], "title": "Go",
//            "actions": [{"target": "main", "action": "go"}]}]}}}}
//   }
//
// An object nested under another belongs to it (an outlet value, a
// controller's "view", a view's "subviews"); {"ref": "id"} points at an
// object made elsewhere in the file. Classes are found by name among the
// platform's views and the classes registered with registerClass(). Colours
// are [red, green, blue, alpha] or [white, alpha]; fonts ["Name", size];
// images are the names of the bundle's PNG resources. Anything the loader
// does not know (a class, a key, a font, an image, an id, an action) fails
// the load with a message naming it.
class InterfaceFile {
public:
    using Factory = std::function<std::unique_ptr<InterfaceObject>()>;

    static void registerClass(const QString& name, Factory factory);
    template <typename T>
    static void registerClass(const QString& name)
    {
        registerClass(name, [] { return std::make_unique<T>(); });
    }

    // Makes and connects the file's objects, sends them awakeFromNib and
    // returns the root object; on failure returns nullptr and sets error.
    static std::unique_ptr<InterfaceObject> load(const QString& path, QString* error);
    static std::unique_ptr<InterfaceObject> loadFromData(const QByteArray& json, QString* error);

private:
    struct Reference {
        InterfaceObject* owner;
        QString outlet;
        QString id;
    };
    struct Connection {
        Control* control;
        QString target;
        QString action;
        int events;
    };

    explicit InterfaceFile(QString* error) : m_error(error) { }

    std::unique_ptr<InterfaceObject> make(const QJsonValue& description);
    bool apply(InterfaceObject& object, const QJsonObject& description, const QString& className);
    bool applyView(class View& view, QJsonObject& properties);
    bool applyLabel(class Label& label, QJsonObject& properties);
    bool applyButton(class Button& button, QJsonObject& properties);
    bool applyImageView(class ImageView& imageView, QJsonObject& properties);
    bool applyOutlets(InterfaceObject& object, const QJsonValue& outlets);
    bool connect();
    bool fail(const QString& message);

    QString* m_error;
    std::vector<InterfaceObject*> m_made; // in the order made
    std::vector<std::pair<QString, InterfaceObject*>> m_ids;
    std::vector<Reference> m_references;
    std::vector<Connection> m_connections;
};
