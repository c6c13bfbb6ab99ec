/*
 * Checks that TavoSuggestionReply::suggestionsFromData keeps only the string elements of a
 * top-level "data" array, in their order and unchanged, and gives an empty list for any other
 * shape or for a body that does not parse; it also checks the cap of maximumSuggestionCount.
 */
#include "tavo/landing/TavoSuggestionReply.h"

#include "service/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(TavoSuggestionReply, KeepsTheStringsOfDataInOrderAndNothingElse)
{
    // Each row carries its own __LINE__, so SCOPED_TRACE names the row that failed.
    struct Row {
        int line;
        QByteArray body;
        QStringList expected;
    };
    const Row rows[] = {
        {__LINE__, R"({"data": ["bell", "bongo"]})", {"bell", "bongo"}},
        {__LINE__, R"({"data": ["a", 1, null, true, ["b"], {"c": "d"}, "e"]})", {"a", "e"}}, // strings only
        {__LINE__, R"({"data": ["<b>x</b>", ""]})", {"<b>x</b>", ""}},                 // kept as they are
        {__LINE__, R"({"other": ["bell"]})", {}},
        {__LINE__, R"({"data": {"0": "bell"}})", {}},
        {__LINE__, R"(["bell"])", {}},
        {__LINE__, "", {}},
        {__LINE__, "\xff\xfe{", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(TavoSuggestionReply::suggestionsFromData(row.body), row.expected);
    }
}

TEST(TavoSuggestionReply, KeepsAtMostTheFirstHundred)
{
    QByteArray body = R"({"data": [)";
    for (int i = 0; i < 1000; ++i)
        body += (i ? ",\"" : "\"") + QByteArray::number(i) + "\"";
    body += "]}";
    const QStringList suggestions = TavoSuggestionReply::suggestionsFromData(body);
    // ASSERT stops the test here, so front() and back() are never read on a short list.
    ASSERT_EQ(suggestions.size(), TavoSuggestionReply::maximumSuggestionCount);
    EXPECT_EQ(suggestions.front(), "0");
    // With "0" to "999" given, a first "0" and a last "99" show that the cap is 100 and that the
    // earliest entries are the ones kept.
    EXPECT_EQ(suggestions.back(), "99");
}

} // namespace
