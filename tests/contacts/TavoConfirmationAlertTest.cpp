#include "tavo/contact/TavoClickToCallAlert.h"
#include "tavo/contact/TavoClickToContactsAlert.h"
#include "tavo/contact/TavoContact.h"

#include "json/CJSONDeserializer.h"
#include "platform/contacts/AddressBook.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/view/Application.h"
#include "platform/view/Window.h"
#include "service/ServiceTest.h"
#include "support/EventLoopWait.h"
#include "support/HttpFixtureServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

const QString callFailed = QStringLiteral("Failed to record click-to-call acquisition.");
const QString contactFailed = QStringLiteral("Failed to record click-to-contacts acquisition.");

// Fresh documents (the address book is "Contacts" in them), a manual clock,
// and a loopback server for the acquisition fetches.
class ConfirmationAlertTest : public ServiceTest {
protected:
    static QList<QUrl> openedSince(qsizetype before)
    {
        return Application::sharedApplication().openedURLs().mid(before);
    }
    static qsizetype openedCount() { return Application::sharedApplication().openedURLs().size(); }
    // Each row its own server: a server lets nothing wait once released.
    static std::size_t acquisitions(const HttpFixtureServer& server)
    {
        std::size_t count = 0;
        for (const HttpFixtureServer::Request& request : server.requests())
            count += request.path == "/acquired" ? 1 : 0;
        return count;
    }
    static bool waitUntilGone(const std::weak_ptr<TavoConfirmationAlert>& alert)
    {
        return EventLoopWait::until([&] { return alert.expired(); });
    }
    static std::shared_ptr<TavoClickToContactsAlert> contactAlert(const QString& json,
                                                                  const std::optional<QString>& acquisition)
    {
        return TavoClickToContactsAlert::initWithContact(
            CJSONDeserializer::deserializer().deserializeAsDictionary(json.toUtf8()), acquisition);
    }
    // The address book as a second reader sees it.
    static QList<Person> people()
    {
        QList<Person> result;
        for (const AddressBook::Record& record : AddressBook().allPeople())
            result.append(record.person);
        return result;
    }

    HttpFixtureServer server;
};

// The number shown is the link's text without "tel:" and "//"; a link
// without a number gives no alert, only a log line.
TEST_F(ConfirmationAlertTest, TheCallAlertShowsTheNumberOfThePhoneLink)
{
    struct Row {
        int line;
        std::optional<QString> link;
        std::optional<QString> title; // nothing: no alert
        std::optional<QString> called;
        QStringList log;
    };
    const Row rows[] = {
        {__LINE__, "tel:5550100", "Call 5550100?", "tel:5550100", {}},
        // the "//" after the colon goes too; read as a URL the number would
        // be a host name (0.84.176.20), so the call goes without it
        {__LINE__, "tel://5550100", "Call 5550100?", "tel:5550100", {}},
        {__LINE__, "tel:+1-555-0100", "Call +1-555-0100?", "tel:+1-555-0100", {}}, // the rest stays as written
        {__LINE__, "tel://555-0100", "Call 555-0100?", "tel:555-0100", {}},
        // with "//" the number must pass as a host name, which "+" cannot begin
        {__LINE__, "tel://+1-555-0100", {}, {}, {"No phone number in click response."}},
        {__LINE__, "tel:", {}, {}, {"Empty phone number in click response."}},
        {__LINE__, "tel://", {}, {}, {"Empty phone number in click response."}},
        {__LINE__, {}, {}, {}, {"No phone number in click response."}},
        {__LINE__, "tel:555 0100", {}, {}, {"No phone number in click response."}}, // not a URL
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        Log::Capture log;
        const auto alert = TavoClickToCallAlert::initWithPhoneNumber(row.link, std::nullopt);
        EXPECT_EQ(alert ? std::optional(alert->title()) : std::nullopt, row.title);
        if (alert) {
            EXPECT_EQ(alert->phoneNumberURL(), QUrl(*row.called));
        }
        EXPECT_EQ(log.messages(), row.log);
    }
}

// The integer before the first "." decides: 2 or less asks, 3 and later
// call at once.
TEST_F(ConfirmationAlertTest, TheSystemVersionDecidesWhetherToAskFirst)
{
    struct Row {
        int line;
        QString version;
        bool asks;
    };
    const Row rows[] = {
        {__LINE__, "2.2.1", true},   {__LINE__, "2", true},      {__LINE__, "1.0", true},
        {__LINE__, "3.0", false},    {__LINE__, "3", false},     {__LINE__, "10.1", false}, // a number, not a text
        {__LINE__, "6.18.44", false}, {__LINE__, " 3.1", false}, // leading blanks are skipped
        {__LINE__, "", true},        {__LINE__, "beta", true},   // no number reads as 0
        {__LINE__, "99999999999.1", false},                      // too large for an int: still later than 2
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(TavoClickToCallAlert::asksBeforeCalling(row.version), row.asks);
    }

    // Version 2: the question, and no call until it is answered.
    const qsizetype before = openedCount();
    std::weak_ptr<TavoConfirmationAlert> asked;
    {
        const auto alert = TavoClickToCallAlert::initWithPhoneNumber("tel:5550100", std::nullopt);
        alert->showOrCall("2.2");
        asked = alert;
        ASSERT_TRUE(alert->alertView());
        EXPECT_TRUE(alert->alertView()->isVisible());
        EXPECT_EQ(alert->alertView()->title(), "Call 5550100?");
        EXPECT_EQ(alert->alertView()->buttonTitleAtIndex(0), "Cancel");
        EXPECT_EQ(alert->alertView()->buttonTitleAtIndex(1), "Call");
    }
    EXPECT_THAT(openedSince(before), IsEmpty());
    ASSERT_FALSE(asked.expired()) << "the alert keeps itself while it asks";
    asked.lock()->alertView()->clickButtonAtIndex(1);
    EXPECT_THAT(openedSince(before), ElementsAre(QUrl("tel:5550100")));
    EXPECT_TRUE(asked.expired());

    // Version 3: the call at once, nothing shown.
    const auto alert = TavoClickToCallAlert::initWithPhoneNumber("tel://5550199", std::nullopt);
    alert->showOrCall("3.0");
    EXPECT_EQ(alert->alertView(), nullptr);
    EXPECT_THAT(openedSince(before), ElementsAre(QUrl("tel:5550100"), QUrl("tel:5550199")));
}

TEST_F(ConfirmationAlertTest, CancellingTheCallCallsAndFetchesNothing)
{
    server.route("/acquired", {200, "ok"});
    const qsizetype before = openedCount();
    std::weak_ptr<TavoConfirmationAlert> weak;
    {
        const auto alert = TavoClickToCallAlert::initWithPhoneNumber("tel:5550100", server.url("/acquired"));
        alert->show();
        weak = alert;
    }
    weak.lock()->alertView()->clickButtonAtIndex(0);
    EXPECT_TRUE(weak.expired());
    RunLoop::drainPosted();
    EXPECT_THAT(openedSince(before), IsEmpty());
    EXPECT_EQ(server.requestCount(), 0u);
}

// The call is placed only once the acquisition fetch has answered, and
// whether or not it succeeded; the alert lives on by itself until then.
TEST_F(ConfirmationAlertTest, TheCallWaitsForTheAcquisitionFetch)
{
    struct Row {
        int line;
        HttpFixtureServer::Reply reply;
        QStringList log;
    };
    const Row rows[] = {
        {__LINE__, HttpFixtureServer::Reply(200, "recorded").held(), {}},
        {__LINE__, HttpFixtureServer::Reply(500, "down").held(), {callFailed}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        HttpFixtureServer server;
        server.route("/acquired", row.reply);
        const qsizetype before = openedCount();
        Log::Capture log;
        std::weak_ptr<TavoConfirmationAlert> weak;
        {
            const auto alert = TavoClickToCallAlert::initWithPhoneNumber("tel:5550100", server.url("/acquired"));
            alert->showOrCall("3.0");
            weak = alert;
        }
        ASSERT_TRUE(EventLoopWait::until([&] { return acquisitions(server) == 1; }));
        EXPECT_THAT(openedSince(before), IsEmpty()) << "no call before the fetch answers";
        ASSERT_FALSE(weak.expired());
        EXPECT_TRUE(weak.lock()->isRecordingAcquisition());

        server.release();
        ASSERT_TRUE(waitUntilGone(weak));
        EXPECT_THAT(openedSince(before), ElementsAre(QUrl("tel:5550100")));
        EXPECT_EQ(log.messages(), row.log);
    }
}

// A URL that cannot be fetched fails at once, inside the start of the
// fetch: the call still goes, and the alert ends cleanly there.
TEST_F(ConfirmationAlertTest, AnAcquisitionURLThatCannotBeFetchedStillCalls)
{
    for (const QString url : {"", "file:///etc/passwd", "http://user@127.0.0.1/acquired"}) {
        SCOPED_TRACE(url.toStdString());
        const qsizetype before = openedCount();
        Log::Capture log;
        std::weak_ptr<TavoConfirmationAlert> weak;
        {
            const auto alert = TavoClickToCallAlert::initWithPhoneNumber("tel:5550100", url);
            alert->show();
            weak = alert;
        }
        weak.lock()->alertView()->clickButtonAtIndex(1);
        ASSERT_TRUE(waitUntilGone(weak));
        EXPECT_THAT(openedSince(before), ElementsAre(QUrl("tel:5550100")));
        EXPECT_THAT(log.messages(), ElementsAre(callFailed));
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(ConfirmationAlertTest, TheContactAlertNeedsAnOrganization)
{
    struct Row {
        int line;
        std::optional<QString> json;
        std::optional<QString> title;
        QStringList log;
    };
    const Row rows[] = {
        {__LINE__, R"({"organization": "Acme"})", "Add Acme to your Address Book?", {}},
        {__LINE__, R"({"note": "no name"})", {}, {"No organization name in the contact information in click response."}},
        {__LINE__, R"({"organization": 42})", {}, {"No organization name in the contact information in click response."}},
        {__LINE__, {}, {}, {"No contact information in click response."}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        Log::Capture log;
        const auto alert = row.json ? contactAlert(*row.json, std::nullopt)
                                    : TavoClickToContactsAlert::initWithContact(std::nullopt, std::nullopt);
        EXPECT_EQ(alert ? std::optional(alert->title()) : std::nullopt, row.title);
        EXPECT_EQ(log.messages(), row.log);
    }
    EXPECT_THAT(people(), IsEmpty());
}

TEST_F(ConfirmationAlertTest, CancellingTheContactWritesAndFetchesNothing)
{
    server.route("/acquired", {200, "ok"});
    std::weak_ptr<TavoConfirmationAlert> weak;
    {
        const auto alert = contactAlert(R"({"organization": "Acme", "phonenums": {"main": "555-0100"}})",
                                        server.url("/acquired"));
        alert->show();
        weak = alert;
        EXPECT_THAT(people(), IsEmpty()) << "nothing is written before the user confirms";
    }
    ASSERT_FALSE(weak.expired());
    EXPECT_EQ(weak.lock()->alertView()->buttonTitleAtIndex(1), "Add");
    weak.lock()->alertView()->clickButtonAtIndex(0);
    EXPECT_TRUE(weak.expired());
    RunLoop::drainPosted();
    EXPECT_THAT(people(), IsEmpty());
    EXPECT_EQ(server.requestCount(), 0u);
}

// Confirmed, the card is written first and the acquisition fetched after;
// a failed fetch does not undo the entry.
TEST_F(ConfirmationAlertTest, ConfirmingWritesOneEntryAndThenRecordsTheAcquisition)
{
    for (const int status : {200, 404}) {
        SCOPED_TRACE(status);
        HttpFixtureServer server;
        server.route("/acquired", HttpFixtureServer::Reply(status, "").held());
        Log::Capture log;
        std::weak_ptr<TavoConfirmationAlert> weak;
        {
            const auto alert = contactAlert(R"({"organization": "Acme", "phonenums": {"main": "555-0100"},
                "emails": {"work": "hello@acme.test"}, "note": "Since 1949"})", server.url("/acquired"));
            alert->show();
            weak = alert;
        }
        weak.lock()->alertView()->clickButtonAtIndex(1);
        ASSERT_TRUE(EventLoopWait::until([&] { return acquisitions(server) == 1; }));
        const QList<Person> written = people();
        ASSERT_EQ(written.size(), 1) << "written before the fetch answers";
        EXPECT_EQ(written.front().organization, "Acme");
        EXPECT_EQ(written.front().kind, Person::Kind::Organization);
        EXPECT_THAT(written.front().phones, ElementsAre(Person::Labeled{"main", "555-0100"}));
        EXPECT_THAT(written.front().emails, ElementsAre(Person::Labeled{"work", "hello@acme.test"}));
        EXPECT_EQ(written.front().note, "Since 1949");
        ASSERT_FALSE(weak.expired()) << "alive until the fetch answers";

        server.release();
        ASSERT_TRUE(waitUntilGone(weak));
        EXPECT_EQ(people().size(), 1) << "a second confirmation replaces the entry";
        EXPECT_EQ(log.messages().contains(contactFailed), status != 200);
    }
}

// A question that goes without an answer, as when the application closes
// its windows, ends the alert instead of leaving it holding itself.
TEST_F(ConfirmationAlertTest, AnAlertWhoseQuestionGoesUnansweredEnds)
{
    std::weak_ptr<TavoConfirmationAlert> weak;
    {
        const auto alert = TavoClickToCallAlert::initWithPhoneNumber("tel:5550100", std::nullopt);
        alert->show();
        weak = alert;
    }
    ASSERT_FALSE(weak.expired());
    delete weak.lock()->alertView()->window();
    EXPECT_TRUE(weak.expired());
}

} // namespace
