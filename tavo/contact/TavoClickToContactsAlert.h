#pragma once

#include "TavoConfirmationAlert.h"

#include "json/JSONValue.h"

class TavoContact;

// The "contact" action: asks "Add ORGANIZATION to your Address Book?" and,
// when the user confirms, writes the advertiser's card into the address
// book and then fetches the acquisition URL, if there is one. Nothing is
// written or fetched before the user confirms, nor after a cancel.
class TavoClickToContactsAlert : public TavoConfirmationAlert {
public:
    // An alert for the contact description (the click response's
    // "contact"); nothing, with one log line, when there is no description
    // or it names no organization.
    static std::shared_ptr<TavoClickToContactsAlert> initWithContact(const std::optional<JSONValue>& description,
                                                                     const std::optional<QString>& acquisitionURL);

    const std::shared_ptr<TavoContact>& contact() const { return m_contact; }

    void show() { showQuestion(); }

private:
    TavoClickToContactsAlert(QString title, std::shared_ptr<TavoContact> contact, std::optional<QString> acquisitionURL);

    void questionAnswered(Answer answer) override;
    void acquisitionDidEnd(bool succeeded) override;

    std::shared_ptr<TavoContact> m_contact;
};
