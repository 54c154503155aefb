/*
 * Builds one text test on one column in two halves that must agree: sql() emits a byte-level SQL
 * condition that only narrows the rows, and accepts() repeats the exact test on each decoded
 * value. The constructor fixes the forms once, either the text alone or its width variants with
 * duplicates dropped. Both halves read the forms in the same order, and an empty first form turns
 * the test into a blank check.
 */
#include "db/text_condition.h"

#include "common/cp932.h"
#include "common/width_conversion.h"

namespace molvik {
namespace {

// Room for the longest text column (200 characters of two bytes).
constexpr int kMaxBytes = 400;
// Both the column and every bound parameter are cast to this byte type, so each comparison runs on
// raw CP932 bytes; its length matches kMaxBytes.
const QString kOctets = QStringLiteral("VARCHAR(400) CHARACTER SET OCTETS");

// The server compares text padded with spaces, so a value of blanks equals
// the empty text there; the check on the client agrees with it.
bool isBlank(const QVariant& value)
{
    if (value.isNull())
        return true;
    const QString text = value.toString();
    // A text made only of spaces, of any length, counts as blank; one other character makes it
    // non-blank.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == QLatin1Char(' '); });
}

}  // namespace

QStringList threeWidthForms(const QString& text)
{
    // The typed text stays first, because sql() and accepts() look only at the first form to
    // detect an empty text.
    QStringList forms{text};
    for (const QString& form : {HANKAKU_TO_ZENKAKU(text), ZENKAKU_TO_HANKAKU(text)})
        if (!forms.contains(form))
            forms << form;
    return forms;
}

TextCondition::TextCondition(QString column, TextMatch match, const QString& text, TextForms forms)
    : column_(std::move(column)),
      match_(match),
      forms_(forms == TextForms::ThreeWidths ? threeWidthForms(text) : QStringList{text})
{
}

QString TextCondition::sql(Params& params) const
{
    // An empty typed text becomes a NULL-or-empty check that binds no parameters.
    if (forms_.constFirst().isEmpty()) {
        return match_ == TextMatch::IsNot ? QStringLiteral("(%1 IS NOT NULL AND %1 <> '') ").arg(column_)
                                          : QStringLiteral("(%1 IS NULL OR %1 = '') ").arg(column_);
    }
    const QString value = QStringLiteral("CAST(%1 AS %2)").arg(column_, kOctets);
    const QString parameter = QStringLiteral("CAST(? AS %1)").arg(kOctets);
    QStringList tests;
    for (const QString& form : forms_) {
        // A form no stored text can hold matches nothing and differs from all.
        if (!cp932::canEncode(form))
            continue;
        const QByteArray bytes = cp932::encode(form);
        // A form longer than any stored value cannot match, so it is dropped like an unencodable
        // form and binds no parameter.
        if (bytes.size() > kMaxBytes)
            continue;
        switch (match_) {
        case TextMatch::Contains:
            tests << QStringLiteral("POSITION(%1 IN %2) > 0").arg(parameter, value);
            break;
        case TextMatch::Prefix:
            tests << QStringLiteral("POSITION(%1 IN %2) = 1").arg(parameter, value);
            break;
        case TextMatch::Is:
            tests << QStringLiteral("%1 = %2").arg(value, parameter);
            break;
        case TextMatch::IsNot:
            tests << QStringLiteral("%1 <> %2").arg(value, parameter);
            break;
        }
        // One parameter per kept test, appended in the same order as the ? marks in the joined
        // text.
        params << bytes;
    }
    // When every form was dropped, IsNot still passes every non-NULL value and the other matches
    // pass nothing; for example, Contains on text outside CP932 gives (1 = 0).
    if (match_ == TextMatch::IsNot)
        return tests.isEmpty() ? QStringLiteral("(%1 IS NOT NULL) ").arg(column_)
                               : QStringLiteral("(%1) ").arg(tests.join(QStringLiteral(" AND ")));
    return tests.isEmpty() ? QStringLiteral("(1 = 0) ")
                           : QStringLiteral("(%1) ").arg(tests.join(QStringLiteral(" OR ")));
}

bool TextCondition::accepts(const QVariant& value) const
{
    // This mirrors the blank branch of sql(): for IsNot, a NULL or all-blank value fails, and any
    // other value passes.
    if (forms_.constFirst().isEmpty())
        return isBlank(value) != (match_ == TextMatch::IsNot);
    if (value.isNull())
        return false;
    const QString text = value.toString();
    switch (match_) {
    case TextMatch::Contains:
        return std::any_of(forms_.begin(), forms_.end(), [&](const QString& f) { return text.contains(f); });
    case TextMatch::Prefix:
        return std::any_of(forms_.begin(), forms_.end(), [&](const QString& f) { return text.startsWith(f); });
    case TextMatch::Is:
        return forms_.contains(text);
    case TextMatch::IsNot:
        return !forms_.contains(text);
    }
    return false;
}

}  // namespace molvik
