#pragma once

#include <QString>

// Values put into a page's script as string literals.
class TavoScriptString {
public:
    // text as a double-quoted script string literal that evaluates to text
    // exactly. Quotes, backslashes, control characters, U+2028 and U+2029,
    // "<", ">" and "&" (so "</script>" and "<!--" never appear), and every
    // surrogate (a lone one included) are written as escapes, so whatever
    // text holds cannot end the literal or the script around it.
    static QString literal(const QString& text);
};
