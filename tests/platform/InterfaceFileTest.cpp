/*
 * Tests loading an interface description from JSON. A registered controller class becomes the
 * root, its view tree and properties are set, outlets and actions are wired by id, and
 * awakeFromNib runs afterwards. SampleController records its action and outlet calls and writes to
 * the file-wide journal. The fixture points the journal at its own events vector for each test and
 * resets it on teardown. The second test feeds malformed inputs and expects a null result, an
 * error naming the problem, and no awake call.
 */
#include "platform/view/Button.h"
#include "platform/view/InterfaceFile.h"
#include "platform/view/Label.h"
#include "platform/view/ViewController.h"
#include "platform/view/Window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testing;

namespace {
// Non-owning pointer to the running fixture's events vector, or null outside a test so that
// awakeFromNib has nowhere to write.
std::vector<std::string>* journal = nullptr;

// A controller with one action and one reference outlet, noting its calls.
class SampleController : public ViewController {
public:
    // Only "go" yields a handler; every other name gets an empty function, and the "stop" failure
    // case below expects the loader to report that as a missing action.
    std::function<void(Control&)> actionNamed(const QString& name) override
    {
        if (name != QLatin1String("go"))
            return {};
        // Captures this, so the handler counts presses and keeps the sender; the first test checks
        // that the sender is the tagged button.
        return [this](Control& sender) { ++presses; lastSender = &sender; };
    }
    // Returning false for any name other than "buddy" is what the "no outlet" failure case relies
    // on. The stored pointer does not own the object.
    bool setOutlet(const QString& name, InterfaceObject* object) override
    {
        if (name != QLatin1String("buddy"))
            return false;
        buddy = object;
        return true;
    }
    void awakeFromNib() override
    {
        // Notes whether both the view and the outlet were already set at wake time. The first test
        // expects "awake, connected", which shows that wiring finishes before waking.
        if (journal)
            journal->push_back(view() && buddy ? "awake, connected" : "awake, unconnected");
    }

    int presses = 0;
    Control* lastSender = nullptr;
    InterfaceObject* buddy = nullptr;
};

class InterfaceFileTest : public Test {
protected:
    InterfaceFileTest()
    {
        // Runs in every test's constructor, so the same name is registered once per test; the JSON
        // refers to the class by this string.
        InterfaceFile::registerClass<SampleController>(QStringLiteral("SampleController"));
        journal = &events;
    }
    ~InterfaceFileTest() override { journal = nullptr; }

    std::unique_ptr<InterfaceObject> load(const QString& json, QString* error)
    {
        return InterfaceFile::loadFromData(json.toUtf8(), error);
    }

    std::vector<std::string> events;
};

// The controller's "buddy" outlet names the label by id before the label appears in the tree. The
// button's action targets the controller through its id "main", so references resolve across the
// whole file, not just earlier objects.
const char* const sample = R"({
  "root": {"class": "SampleController", "id": "main", "outlets": {"buddy": {"ref": "label"}},
    "view": {"class": "View", "frame": [0, 0, 320, 480], "backgroundColor": [0.5, 1],
      "autoresizingMask": ["flexibleWidth"],
      "subviews": [
        {"class": "Label", "id": "label", "frame": [0, 0, 320, 40], "text": "Hello",
         "font": ["Helvetica-Bold", 20], "textAlignment": "center", "textColor": [1, 0, 0, 1]},
        {"class": "Button", "frame": [10, 50, 100, 40], "tag": 5, "title": "Go",
         "actions": [{"target": "main", "action": "go"}]}]}}
})";
}

TEST_F(InterfaceFileTest, MakesTheTreeConnectsItThenWakesIt)
{
    QString error;
    std::unique_ptr<InterfaceObject> root = load(QString::fromUtf8(sample), &error);
    ASSERT_TRUE(root) << error.toStdString();
    auto* controller = dynamic_cast<SampleController*>(root.get());
    ASSERT_TRUE(controller);
    View* view = controller->view();
    EXPECT_EQ(view->frame(), QRectF(0, 0, 320, 480));
    // The two-element colour array [0.5, 1] is read as white 0.5 with alpha 1.
    EXPECT_EQ(view->backgroundColor(), Color::colorWithWhite(0.5, 1));
    EXPECT_EQ(view->autoresizingMask(), View::FlexibleWidth);
    ASSERT_EQ(view->subviews().size(), 2u);

    auto* label = dynamic_cast<Label*>(view->subviews()[0]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Hello");
    EXPECT_EQ(label->font().fontName(), "Helvetica-Bold");
    // The JSON value "center" becomes Qt::AlignHCenter.
    EXPECT_EQ(label->textAlignment(), Qt::AlignHCenter);
    EXPECT_EQ(controller->buddy, label);

    // Finds the button through its "tag": 5 rather than by its position among the subviews.
    auto* button = dynamic_cast<Button*>(view->viewWithTag(5));
    ASSERT_TRUE(button);
    // Touch-up-inside on the button calls the controller's "go" handler, once.
    button->sendActionsForControlEvents(Control::TouchUpInside);
    EXPECT_EQ(controller->presses, 1);
    EXPECT_EQ(controller->lastSender, button);
    // Exactly one entry, so the controller was woken once and only after it was fully connected.
    EXPECT_THAT(events, ElementsAre("awake, connected"));
}

TEST_F(InterfaceFileTest, NamesWhatItCannotMake)
{
    struct Case {
        const char* json;
        const char* message;
    };
    // Each case pairs an input with a substring expected in the error message; a full-string match
    // is not required.
    const Case cases[] = {
        {"[1, 2]", "not a JSON object"},
        {R"({"root": {"class": "Gadget"}})", "unknown class \"Gadget\""},
        {R"({"root": {"class": "View", "colour": [1, 1]}})", "unknown key \"colour\" for class View"},
        {R"({"root": {"class": "View", "frame": [1, 2, 3]}})", "bad value for \"frame\""},
        {R"({"root": {"class": "View", "backgroundColor": "red"}})", "bad value for \"backgroundColor\""},
        {R"({"root": {"class": "Label", "font": ["Nowhere Sans", 12]}})", "bad value for \"font\""},
        {R"({"root": {"class": "Button", "backgroundImage": "No Such Tile"}})", "bad value for \"backgroundImage\""},
        {R"({"root": {"class": "View", "subviews": [{"class": "SampleController"}]}})", "a subview must be a view"},
        {R"({"root": {"class": "Button", "actions": [{"target": "nobody", "action": "go"}]}})", "no object with id \"nobody\""},
        {R"({"root": {"class": "SampleController", "id": "c", "view": {"class": "Button",
             "actions": [{"target": "c", "action": "stop"}]}}})", "no action \"stop\" on \"c\""},
        {R"({"root": {"class": "View", "outlets": {"thing": {"class": "View"}}}})", "no outlet \"thing\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        QString error;
        EXPECT_EQ(load(QString::fromUtf8(c.json), &error), nullptr);
        EXPECT_THAT(error.toStdString(), HasSubstr(c.message));
    }
    // Several failing inputs build a SampleController, yet none may reach awakeFromNib.
    EXPECT_THAT(events, IsEmpty()) << "a failed file wakes nothing";
}
