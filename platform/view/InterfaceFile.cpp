/*
 * Builds a tree of objects from a JSON description. make creates each object from its class name
 * through a registry of factories, and apply consumes the keys that View, Label, Button and
 * ImageView each know, failing on any key left over. Ids, outlet references and button actions are
 * only recorded while building and are resolved by connect once the whole tree exists, so they may
 * point to objects described later. awakeFromNib then runs on every made object, and the first
 * failure's message is the one reported.
 */
#include "InterfaceFile.h"

#include "Application.h"
#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "Screen.h"
#include "Window.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace {
// Built once on first use; registerClass adds to it or replaces an entry of the same name,
// built-in ones included.
QHash<QString, InterfaceFile::Factory>& registry()
{
    static QHash<QString, InterfaceFile::Factory> classes = {
        {QStringLiteral("View"), [] { return std::make_unique<View>(); }},
        {QStringLiteral("Window"), [] { return std::make_unique<Window>(Screen::mainScreen().bounds()); }},
        {QStringLiteral("Label"), [] { return std::make_unique<Label>(); }},
        {QStringLiteral("Button"), [] { return std::make_unique<Button>(); }},
        {QStringLiteral("ImageView"), [] { return std::make_unique<ImageView>(); }},
    };
    return classes;
}

// Accepts only a finite JSON number; a numeric string such as "3" fails.
std::optional<double> number(const QJsonValue& value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

// Needs an array of exactly count numbers, so [0, 0, 320] read as a rect fails.
std::optional<std::vector<double>> numbers(const QJsonValue& value, qsizetype count)
{
    const QJsonArray array = value.toArray();
    if (!value.isArray() || array.size() != count)
        return std::nullopt;
    std::vector<double> result;
    for (const QJsonValue& element : array) {
        const auto n = number(element);
        if (!n)
            return std::nullopt;
        result.push_back(*n);
    }
    return result;
}

// Four numbers are red, green, blue and alpha; two are white and alpha, as in [0.5, 1].
std::optional<Color> colorFrom(const QJsonValue& value)
{
    if (const auto rgba = numbers(value, 4))
        return Color::colorWithRed((*rgba)[0], (*rgba)[1], (*rgba)[2], (*rgba)[3]);
    if (const auto whiteAlpha = numbers(value, 2))
        return Color::colorWithWhite((*whiteAlpha)[0], (*whiteAlpha)[1]);
    return std::nullopt;
}

// The four numbers are x, y, width and height.
std::optional<QRectF> rectFrom(const QJsonValue& value)
{
    const auto n = numbers(value, 4);
    if (!n)
        return std::nullopt;
    return QRectF((*n)[0], (*n)[1], (*n)[2], (*n)[3]);
}

std::optional<QPointF> pointFrom(const QJsonValue& value)
{
    const auto n = numbers(value, 2);
    if (!n)
        return std::nullopt;
    return QPointF((*n)[0], (*n)[1]);
}

// Expects [name, size]; anything else, a non-array included, fails.
std::optional<Font> fontFrom(const QJsonValue& value)
{
    const QJsonArray array = value.toArray();
    if (array.size() != 2 || !array[0].isString() || !number(array[1]))
        return std::nullopt;
    return Font::fontWithName(array[0].toString(), array[1].toDouble());
}

// Names in the array are OR'd together, as in ["flexibleWidth", "flexibleHeight"]; one unknown
// name fails the whole value, while an empty array or a non-array gives AutoresizingNone.
std::optional<View::Autoresizing> autoresizingFrom(const QJsonValue& value)
{
    static const QHash<QString, View::AutoresizingFlag> flags = {
        {QStringLiteral("flexibleLeftMargin"), View::FlexibleLeftMargin},
        {QStringLiteral("flexibleWidth"), View::FlexibleWidth},
        {QStringLiteral("flexibleRightMargin"), View::FlexibleRightMargin},
        {QStringLiteral("flexibleTopMargin"), View::FlexibleTopMargin},
        {QStringLiteral("flexibleHeight"), View::FlexibleHeight},
        {QStringLiteral("flexibleBottomMargin"), View::FlexibleBottomMargin},
    };
    View::Autoresizing mask = View::AutoresizingNone;
    for (const QJsonValue& name : value.toArray()) {
        const auto found = flags.constFind(name.toString());
        if (found == flags.constEnd())
            return std::nullopt;
        mask |= *found;
    }
    return mask;
}

// Only horizontal alignment can be named; a non-string reads as an empty string and fails.
std::optional<Qt::Alignment> alignmentFrom(const QJsonValue& value)
{
    static const QHash<QString, Qt::Alignment> alignments = {
        {QStringLiteral("left"), Qt::AlignLeft},
        {QStringLiteral("center"), Qt::AlignHCenter},
        {QStringLiteral("right"), Qt::AlignRight},
    };
    const auto found = alignments.constFind(value.toString());
    if (found == alignments.constEnd())
        return std::nullopt;
    return *found;
}

// Takes a single event name, not a list, and the drag events cannot be named.
std::optional<Control::ControlEvents> eventsFrom(const QJsonValue& value)
{
    static const QHash<QString, Control::ControlEvent> events = {
        {QStringLiteral("touchDown"), Control::TouchDown},
        {QStringLiteral("touchUpInside"), Control::TouchUpInside},
        {QStringLiteral("touchUpOutside"), Control::TouchUpOutside},
        {QStringLiteral("touchCancel"), Control::TouchCancel},
        {QStringLiteral("valueChanged"), Control::ValueChanged},
    };
    // An action without an "event" key fires on TouchUpInside.
    if (value.isUndefined())
        return Control::ControlEvents(Control::TouchUpInside);
    const auto found = events.constFind(value.toString());
    if (found == events.constEnd())
        return std::nullopt;
    return Control::ControlEvents(*found);
}

// Reads and removes key from properties when present; a value that does not
// convert fails.
template <typename T, typename Convert>
bool take(QJsonObject& properties, const char* key, Convert convert, const std::function<void(const T&)>& use,
          QString* problem)
{
    const QString name = QString::fromLatin1(key);
    // A missing key succeeds without calling use.
    if (!properties.contains(name))
        return true;
    // Taking the key out is what lets apply report whatever is left as unknown.
    const QJsonValue value = properties.take(name);
    const std::optional<T> converted = convert(value);
    // The message shows the value as compact JSON inside an array, since a QJsonDocument holds
    // only an array or an object.
    if (!converted) {
        *problem = QStringLiteral("bad value for \"%1\": %2")
                       .arg(name, QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)));
        return false;
    }
    use(*converted);
    return true;
}

std::optional<QString> stringFrom(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<bool> boolFrom(const QJsonValue& value)
{
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

// A name that loads no image is a bad value rather than an empty image.
std::optional<Image> imageFrom(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const Image image = Image::imageNamed(value.toString());
    if (image.isNull())
        return std::nullopt;
    return image;
}
}

void InterfaceFile::registerClass(const QString& name, Factory factory)
{
    registry().insert(name, std::move(factory));
}

// error may be null; an unreadable file fails with a message naming the path.
std::unique_ptr<InterfaceObject> InterfaceFile::load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(path);
        return nullptr;
    }
    return loadFromData(file.readAll(), error);
}

std::unique_ptr<InterfaceObject> InterfaceFile::loadFromData(const QByteArray& json, QString* error)
{
    // Without an error string from the caller, messages go to a local one so fail can always
    // write.
    QString ignored;
    InterfaceFile file(error ? error : &ignored);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Both unparsable text and a top-level array fail here.
    if (!document.isObject()) {
        file.fail(QStringLiteral("not a JSON object (%1)").arg(parseError.errorString()));
        return nullptr;
    }
    const QJsonObject top = document.object();
    // Applied before the tree is built, so it takes effect even when loading later fails; a
    // non-boolean value reads as false.
    if (top.contains(QStringLiteral("statusBarHidden")))
        Application::sharedApplication().setStatusBarHidden(top.value(QStringLiteral("statusBarHidden")).toBool());
    // A missing root reads as an empty description and fails as an unknown class.
    std::unique_ptr<InterfaceObject> root = file.make(top.value(QStringLiteral("root")));
    // When the root fails, connect never runs; when connect fails, the tree is destroyed on
    // return.
    if (!root || !file.connect())
        return nullptr;
    // Runs after every outlet and action is wired, in creation order, where an object comes before
    // the ones made from its description.
    for (InterfaceObject* object : file.m_made)
        object->awakeFromNib();
    return root;
}

// Keeps the first message; a message already in the caller's string is never replaced. Returning
// false lets callers write return fail(...).
bool InterfaceFile::fail(const QString& message)
{
    if (m_error->isEmpty())
        *m_error = message;
    return false;
}

// A non-object or an unregistered class name fails, naming the class (empty when absent).
std::unique_ptr<InterfaceObject> InterfaceFile::make(const QJsonValue& value)
{
    const QJsonObject description = value.toObject();
    const QString className = description.value(QStringLiteral("class")).toString();
    const auto factory = registry().constFind(className);
    if (factory == registry().constEnd()) {
        fail(QStringLiteral("unknown class \"%1\"").arg(className));
        return nullptr;
    }
    std::unique_ptr<InterfaceObject> object = (*factory)();
    // m_made is only walked after a fully successful build.
    m_made.push_back(object.get());
    if (!apply(*object, description, className))
        return nullptr;
    return object;
}

// Keys go in a fixed order: id, outlets, view, then the keys of each class the object is, View
// first, so a Button gets applyView and then applyButton. Whatever is left afterwards fails,
// naming its first remaining key.
bool InterfaceFile::apply(InterfaceObject& object, const QJsonObject& description, const QString& className)
{
    QJsonObject properties = description;
    properties.remove(QStringLiteral("class"));
    if (properties.contains(QStringLiteral("id")))
        m_ids.emplace_back(properties.take(QStringLiteral("id")).toString(), &object);
    if (properties.contains(QStringLiteral("outlets")) && !applyOutlets(object, properties.take(QStringLiteral("outlets"))))
        return false;
    // A "view" key builds a nested object and hands it to the "view" outlet; an object that
    // refuses it fails.
    if (properties.contains(QStringLiteral("view"))) {
        std::unique_ptr<InterfaceObject> view = make(properties.take(QStringLiteral("view")));
        if (!view)
            return false;
        if (!object.setOwnedOutlet(QStringLiteral("view"), view))
            return fail(QStringLiteral("%1 takes no view").arg(className));
    }
    if (auto* view = dynamic_cast<View*>(&object)) {
        if (!applyView(*view, properties))
            return false;
    }
    if (auto* label = dynamic_cast<Label*>(&object)) {
        if (!applyLabel(*label, properties))
            return false;
    }
    if (auto* button = dynamic_cast<Button*>(&object)) {
        if (!applyButton(*button, properties))
            return false;
    }
    if (auto* imageView = dynamic_cast<ImageView*>(&object)) {
        if (!applyImageView(*imageView, properties))
            return false;
    }
    if (!properties.isEmpty())
        return fail(QStringLiteral("unknown key \"%1\" for class %2").arg(properties.keys().constFirst(), className));
    return true;
}

// Each outlet is either {"ref": id}, recorded for connect, or a full description built now and
// given to the object to own.
bool InterfaceFile::applyOutlets(InterfaceObject& object, const QJsonValue& outlets)
{
    const QJsonObject byName = outlets.toObject();
    for (auto it = byName.begin(); it != byName.end(); ++it) {
        // A non-object outlet reads as an empty description and fails as an unknown class.
        const QJsonObject value = it.value().toObject();
        if (value.contains(QStringLiteral("ref"))) {
            m_references.push_back({&object, it.key(), value.value(QStringLiteral("ref")).toString()});
            continue;
        }
        std::unique_ptr<InterfaceObject> made = make(value);
        if (!made)
            return false;
        if (!object.setOwnedOutlet(it.key(), made))
            return fail(QStringLiteral("no outlet \"%1\" for that object").arg(it.key()));
    }
    return true;
}

bool InterfaceFile::applyView(View& view, QJsonObject& properties)
{
    QString problem;
    // The chain stops at the first key whose value does not convert, leaving its message in
    // problem.
    const bool ok = take<QRectF>(properties, "frame", rectFrom, [&](const QRectF& r) { view.setFrame(r); }, &problem)
        && take<double>(properties, "tag", number, [&](double t) { view.setTag(int(t)); }, &problem)
        && take<Color>(properties, "backgroundColor", colorFrom, [&](const Color& c) { view.setBackgroundColor(c); }, &problem)
        && take<double>(properties, "alpha", number, [&](double a) { view.setAlpha(a); }, &problem)
        && take<bool>(properties, "hidden", boolFrom, [&](bool h) { view.setHidden(h); }, &problem)
        && take<bool>(properties, "opaque", boolFrom, [&](bool o) { view.setOpaque(o); }, &problem)
        && take<bool>(properties, "clipsToBounds", boolFrom, [&](bool c) { view.setClipsToBounds(c); }, &problem)
        && take<bool>(properties, "userInteractionEnabled", boolFrom,
                      [&](bool e) { view.setUserInteractionEnabled(e); }, &problem)
        && take<View::Autoresizing>(properties, "autoresizingMask", autoresizingFrom,
                                    [&](const View::Autoresizing& m) { view.setAutoresizingMask(m); }, &problem);
    if (!ok)
        return fail(problem);
    // Subviews are made and added in array order; a missing key gives none, and an element that is
    // not a View fails.
    for (const QJsonValue& subview : properties.take(QStringLiteral("subviews")).toArray()) {
        std::unique_ptr<InterfaceObject> made = make(subview);
        if (!made)
            return false;
        std::unique_ptr<View> madeView;
        if (!InterfaceObject::takeAs(made, madeView))
            return fail(QStringLiteral("a subview must be a view"));
        view.addSubview(std::move(madeView));
    }
    return true;
}

bool InterfaceFile::applyLabel(Label& label, QJsonObject& properties)
{
    QString problem;
    const bool ok = take<QString>(properties, "text", stringFrom, [&](const QString& t) { label.setText(t); }, &problem)
        && take<Font>(properties, "font", fontFrom, [&](const Font& f) { label.setFont(f); }, &problem)
        && take<Color>(properties, "textColor", colorFrom, [&](const Color& c) { label.setTextColor(c); }, &problem)
        && take<Qt::Alignment>(properties, "textAlignment", alignmentFrom,
                               [&](const Qt::Alignment& a) { label.setTextAlignment(a); }, &problem)
        && take<double>(properties, "numberOfLines", number, [&](double n) { label.setNumberOfLines(int(n)); }, &problem)
        && take<Color>(properties, "shadowColor", colorFrom, [&](const Color& c) { label.setShadowColor(c); }, &problem)
        && take<QPointF>(properties, "shadowOffset", pointFrom, [&](const QPointF& p) { label.setShadowOffset(p); }, &problem);
    // On success ok short-circuits; otherwise fail records problem and returns false.
    return ok || fail(problem);
}

bool InterfaceFile::applyButton(Button& button, QJsonObject& properties)
{
    QString problem;
    using State = Control::ControlStateFlag;
    // Binds a setter taking a value and a state to one state, giving the one-argument callback
    // take wants; "highlightedTitleColor", for example, calls setTitleColor(value, Highlighted).
    auto forState = [&button](State state, auto setter) {
        return [&button, state, setter](const auto& value) { (button.*setter)(value, state); };
    };
    const bool ok
        = take<QString>(properties, "title", stringFrom, forState(State::Normal, &Button::setTitle), &problem)
        && take<Color>(properties, "titleColor", colorFrom, forState(State::Normal, &Button::setTitleColor), &problem)
        && take<Color>(properties, "highlightedTitleColor", colorFrom,
                       forState(State::Highlighted, &Button::setTitleColor), &problem)
        && take<Color>(properties, "titleShadowColor", colorFrom, forState(State::Normal, &Button::setTitleShadowColor),
                       &problem)
        && take<QPointF>(properties, "titleShadowOffset", pointFrom,
                         [&](const QPointF& p) { button.setTitleShadowOffset(p); }, &problem)
        && take<Font>(properties, "font", fontFrom, [&](const Font& f) { button.setTitleFont(f); }, &problem)
        && take<Image>(properties, "image", imageFrom, forState(State::Normal, &Button::setImage), &problem)
        && take<Image>(properties, "highlightedImage", imageFrom, forState(State::Highlighted, &Button::setImage),
                       &problem)
        && take<Image>(properties, "backgroundImage", imageFrom, forState(State::Normal, &Button::setBackgroundImage),
                       &problem)
        && take<Image>(properties, "highlightedBackgroundImage", imageFrom,
                       forState(State::Highlighted, &Button::setBackgroundImage), &problem);
    if (!ok)
        return fail(problem);
    // Actions are recorded with their control, target id, action name and events, and wired only
    // in connect; a missing key gives none. A bad event name fails, naming the button by its
    // normal title.
    for (const QJsonValue& value : properties.take(QStringLiteral("actions")).toArray()) {
        const QJsonObject action = value.toObject();
        const auto events = eventsFrom(action.value(QStringLiteral("event")));
        if (!events)
            return fail(QStringLiteral("unknown control event in an action of button \"%1\"").arg(button.titleForState(Control::Normal)));
        m_connections.push_back({&button, action.value(QStringLiteral("target")).toString(),
                                 action.value(QStringLiteral("action")).toString(), int(*events)});
    }
    return true;
}

bool InterfaceFile::applyImageView(ImageView& imageView, QJsonObject& properties)
{
    QString problem;
    // A bad image name fails with take's message; no image key leaves the view as it is.
    return take<Image>(properties, "image", imageFrom, [&](const Image& i) { imageView.setImage(i); }, &problem)
        || fail(problem);
}

// Resolves all outlet references first, then all button actions, stopping at the first id, outlet
// or action that cannot be found.
bool InterfaceFile::connect()
{
    // A linear search in recording order, so the first object recorded under a duplicate id wins.
    auto objectWithId = [this](const QString& id) -> InterfaceObject* {
        for (const auto& [name, object] : m_ids) {
            if (name == id)
                return object;
        }
        return nullptr;
    };
    for (const Reference& reference : m_references) {
        InterfaceObject* target = objectWithId(reference.id);
        if (!target)
            return fail(QStringLiteral("no object with id \"%1\"").arg(reference.id));
        if (!reference.owner->setOutlet(reference.outlet, target))
            return fail(QStringLiteral("no outlet \"%1\" for a reference").arg(reference.outlet));
    }
    for (const Connection& connection : m_connections) {
        InterfaceObject* target = objectWithId(connection.target);
        if (!target)
            return fail(QStringLiteral("no object with id \"%1\"").arg(connection.target));
        // An action name the target does not provide gives an empty function and fails.
        Control::Action action = target->actionNamed(connection.action);
        if (!action)
            return fail(QStringLiteral("no action \"%1\" on \"%2\"").arg(connection.action, connection.target));
        // Each button action becomes one target on its control, added in the order the actions
        // were read.
        connection.control->addTarget(std::move(action), Control::ControlEvents(connection.events));
    }
    return true;
}
