/*
 * Tests readCsv on raw bytes. Each case pairs a byte text with the records expected, covering CR
 * LF, LF and lone CR line ends, and quoted fields holding commas, doubled quotes or line breaks.
 * It also covers skipped empty lines, stray quotes kept as text, and CP932 text whose second bytes
 * look like separators.
 */
#include "common/csv_reader.h"
#include "common/error.h"

#include <gtest/gtest.h>

namespace molvik {
namespace {

using Records = std::vector<QStringList>;

TEST(CsvReader, ReadsQuotedFieldsLineBreaksAndDoubledQuotes)
{
    const struct {
        const char* label;
        QByteArray text;
        Records expected;
    } cases[] = {
        {"plain, CR LF", "a,b,c\r\n1,2,3\r\n", {{"a", "b", "c"}, {"1", "2", "3"}}},
        {"LF and no final break", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}},
        {"CR alone", "a\rb\r", {{"a"}, {"b"}}},
        {"empty fields", ",x,\r\n", {{"", "x", ""}}},
        {"comma and quote inside quotes", "\"a,b\",\"say \"\"hi\"\"\"\r\n", {{"a,b", "say \"hi\""}}},
        {"line breaks inside quotes", "\"one\r\ntwo\",\"3\n4\"\r\nnext\r\n", {{"one\r\ntwo", "3\n4"}, {"next"}}},
        {"empty quoted field", "\"\",\"\"\r\n", {{"", ""}}},
        {"empty lines skipped", "\r\na\r\n\r\n\nb\r\n", {{"a"}, {"b"}}},
        {"stray quote kept", "ab\"c,d\r\n", {{"ab\"c", "d"}}},
        {"text after closing quote", "\"ab\"c,d\r\n", {{"abc", "d"}}},
        {"open quote runs to the end", "\"ab\r\ncd", {{"ab\r\ncd"}}},
        {"CP932 text", QByteArray::fromHex("8ca990cf2c22875482c5222cfbfc"), {{"見積", "Ⅰで", "髙"}}},
        // Second bytes that look like a backslash or "|" stay part of their character.
        {"second bytes", QByteArray::fromHex("835c2c955c2c957c0d0a"), {{"ソ", "表", "怖"}}},
        {"nothing", "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readCsv(c.text), c.expected) << c.label;
    }
}

TEST(CsvReader, NamesTheLineOfBytesThatAreNotCp932)
{
    try {
        readCsv(QByteArray("a\r\n\"b\r\nc\",\x85\x40\r\n"));
        ADD_FAILURE() << "read bad bytes";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("2行目にシフトJISとして読めない文字があります。"));
    }
}

}  // namespace
}  // namespace molvik
