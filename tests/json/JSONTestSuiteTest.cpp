// Every file of the public JSONTestSuite parsing corpus through both reader
// entry points. No file may crash or hang the reader. Where the lenient
// reader's outcome differs from the file's strict-JSON verdict (a y_ file it
// rejects, an n_ file it accepts), one of the rows below must name the
// reason; a row that no longer explains any file fails too, so the table
// stays true. i_ files (implementation-defined) only have to be read safely.

#include "ReadOutcome.h"

#include <QDir>
#include <QFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

namespace {

const QString corpusPath = QStringLiteral(TAVO_SHARED_DIR "/jsontestsuite/test_parsing");

struct Deviation {
    const char* files; // a regular expression over file names
    const char* reason;
};

// n_ files the reader accepts: it yields a value for them.
const Deviation acceptedInvalid[] = {
    { "n_(array_(comma_after_close|extra_close)|multidigit_number_then_00|object_trailing_comment.*"
      "|object_with_trailing_garbage|string_with_trailing_garbage|structure_(array_trailing_garbage"
      "|array_with_extra_array_close|close_unopened_array|double_array|number_with_trailing_garbage"
      "|object_followed_by_closing_object|object_with_trailing_garbage|trailing_#))\\.json",
        "bytes after the value are ignored" },
    { "n_(array_extra_comma|array_number_and_comma|object_trailing_comma)\\.json",
        "a trailing comma before ']' or '}' is accepted" },
    { "n_(array_just_minus|number_.*)\\.json",
        "a number is a run of number characters read by its longest decimal prefix (leading zeros, \"2.\", "
        "\"-\", \"0.1.2\" and \"1e\" are numbers)" },
    { "n_string_unescaped_.*\\.json", "control characters may stand unescaped in strings" },
    { "n_structure_whitespace_formfeed\\.json", "white space is the C library's: form feed and vertical tab count" },
};

// y_ files the reader rejects: it yields no value for them.
const Deviation rejectedValid[] = {
    { "y_(number_(0e\\+1|real_capital_e_pos_exp|real_pos_exponent)|object_extreme_numbers)\\.json",
        "the plus sign is no number character: an exponent with \"+\" ends the number before it, and what "
        "follows is no delimiter" },
};

const Deviation* explain(const std::string& file, const Deviation* begin, const Deviation* end)
{
    for (const Deviation* row = begin; row != end; ++row) {
        if (std::regex_match(file, std::regex(row->files)))
            return row;
    }
    return nullptr;
}

TEST(JSONTestSuite, EveryFileIsReadSafelyAndEveryDeviationHasAReason)
{
    const QDir folder(corpusPath);
    if (!folder.exists())
        GTEST_SKIP() << "The JSONTestSuite corpus is expected at " << corpusPath.toStdString()
                     << " (../shared/jsontestsuite/test_parsing beside the checkout)";
    const QStringList files = folder.entryList({ QStringLiteral("*.json") }, QDir::Files, QDir::Name);
    ASSERT_GT(files.size(), 300);

    std::set<const Deviation*> used;
    for (const QString& name : files) {
        const std::string file = name.toStdString();
        SCOPED_TRACE(file);
        QFile input(folder.filePath(name));
        ASSERT_TRUE(input.open(QIODevice::ReadOnly));
        const QByteArray data = input.readAll();

        Error error;
        const std::optional<JSONValue> value = CJSONDeserializer().deserialize(data, &error);
        Error dictionaryError;
        const std::optional<JSONValue> dictionary = CJSONDeserializer().deserializeAsDictionary(data, &dictionaryError);
        // The dictionary entry point reads a subset: what it accepts, the
        // other reads the same way.
        if (dictionary) {
            EXPECT_TRUE(dictionary->isObject());
            EXPECT_EQ(dictionary, value);
        } else {
            EXPECT_FALSE(dictionaryError.domain().isEmpty()); // a dictionary read never yields "nothing"
        }
        if (value) {
            EXPECT_TRUE(error.domain().isEmpty());
        }

        const bool accepted = value.has_value();
        const Deviation* reason = nullptr;
        if (file.rfind("n_", 0) == 0 && accepted) {
            reason = explain(file, std::begin(acceptedInvalid), std::end(acceptedInvalid));
            EXPECT_TRUE(reason) << "accepted an invalid file, read as " << outcome(value, error);
        } else if (file.rfind("y_", 0) == 0 && !accepted) {
            reason = explain(file, std::begin(rejectedValid), std::end(rejectedValid));
            EXPECT_TRUE(reason) << "rejected a valid file: " << outcome(value, error);
        }
        used.insert(reason);
    }
    for (const Deviation& row : acceptedInvalid)
        EXPECT_TRUE(used.count(&row)) << "no file deviates for the reason: " << row.reason;
    for (const Deviation& row : rejectedValid)
        EXPECT_TRUE(used.count(&row)) << "no file deviates for the reason: " << row.reason;
}

} // namespace
