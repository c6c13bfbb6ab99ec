/*
 * Builds the contact action from the click response and runs it after the question.
 * initWithContact parses the description into a TavoContact and titles the question with its
 * organization. On confirm, questionAnswered writes the card; with an acquisition URL,
 * acquisitionDidEnd ends the alert once the fetch answers.
 */
#include "TavoClickToContactsAlert.h"

#include "TavoContact.h"

#include "tavo/service/TavoLocalizer.h"
#include "tavo/service/TavoLogCategories.h"

std::shared_ptr<TavoClickToContactsAlert> TavoClickToContactsAlert::initWithContact(
    const std::optional<JSONValue>& description, const std::optional<QString>& acquisitionURL)
{
    if (!description || description->isNull()) {
        qCWarning(lcTavoLanding).noquote() << QStringLiteral("No contact information in click response.");
        return nullptr;
    }
    std::shared_ptr<TavoContact> contact = TavoContact::initWithDictionary(*description);
    // A description that does not parse into a contact is refused with the same message as one
    // that has no organization.
    if (!contact || !contact->organization()) {
        qCWarning(lcTavoLanding).noquote()
            << QStringLiteral("No organization name in the contact information in click response.");
        return nullptr;
    }
    const QString title = localizedFormat(QStringLiteral("Add %@ to your Address Book?"), *contact->organization());
    return std::shared_ptr<TavoClickToContactsAlert>(
        new TavoClickToContactsAlert(title, std::move(contact), acquisitionURL));
}

TavoClickToContactsAlert::TavoClickToContactsAlert(QString title, std::shared_ptr<TavoContact> contact,
                                                   std::optional<QString> acquisitionURL)
    : TavoConfirmationAlert(std::move(title),
                            TavoLocalizer::sharedLocalizer().localizedStringForKey(QStringLiteral("Add")),
                            std::move(acquisitionURL))
    , m_contact(std::move(contact))
{
}

void TavoClickToContactsAlert::questionAnswered(Answer answer)
{
    if (answer == Answer::Confirm) {
        // The card is written before the fetch starts, so a failed fetch is only logged.
        m_contact->addToAddressBook();
        if (acquisitionEventURL()) {
            startAcquisition(); // the alert lives on until its answer
            return;
        }
    }
    // A cancel, or a confirm with no acquisition URL, ends the alert here.
    end();
}

void TavoClickToContactsAlert::acquisitionDidEnd(bool succeeded)
{
    if (!succeeded)
        qCWarning(lcTavoLanding).noquote() << QStringLiteral("Failed to record click-to-contacts acquisition.");
    end();
}
