#pragma once

#include "Person.h"

#include <QByteArray>

#include <optional>

// Person entries as vCard 4.0 text (RFC 6350): UID, FN, N, ORG, KIND:org
// for organizations, TEL, EMAIL, ADR and URL with their label as TYPE,
// NOTE, and PHOTO as a data URI. Text values escape backslash, comma,
// semicolon and line breaks; parameter values are quoted where needed with
// RFC 6868's caret escapes; lines are folded at 75 octets, never inside a
// UTF-8 sequence, and end in CRLF.
//
// Cards come from files that other programs may have written, so the reader
// takes any card between BEGIN:VCARD and END:VCARD, ignores properties it
// does not know, and refuses (nothing) text that is not a card at all or is
// larger than maximumSize.
class VCard {
public:
    // Cards larger than this are not read: room for the largest picture
    // that images accept (16 MiB) in base64.
    static constexpr qsizetype maximumSize = 24 * 1024 * 1024;
    static constexpr int foldWidth = 75;

    static QByteArray write(const Person& person);
    // The first card of text; nothing when there is none or it is not
    // closed.
    static std::optional<Person> read(const QByteArray& text);
};
