/*
 * Interprets one text step at a time against the client's open estimate. run splits the step into
 * words and dispatches on the first word. Structural commands move focus through the slot rules or
 * the tree, and any unrecognised first word is taken as a field name to type into the focused
 * line. focus posts a pending line edit before it changes the tree's focus and moves the dataset
 * cursor, which keeps the line dataset and the tree in step. valueFor turns step text into a value
 * of the field's declared type, and expect compares both sides through shown.
 */
#include "editing_script.h"

#include "estimate/model/line_kind.h"

#include <gtest/gtest.h>

namespace molvik::test {
namespace {

// Renders a value so that expected and actual compare as text. Invalid, null and null-Money values
// all become "-"; a Money prints through its own toString, and anything else through QVariant's.
QString shown(const QVariant& value)
{
    // Money is extracted only when the variant holds one, so the check below can tell a null Money
    // apart from one that carries an amount.
    const Money money = value.metaType() == QMetaType::fromType<Money>() ? value.value<Money>() : Money();
    if (!value.isValid() || value.isNull() || (value.metaType() == QMetaType::fromType<Money>() && money.isNull()))
        return QStringLiteral("-");
    return value.metaType() == QMetaType::fromType<Money>() ? money.toString() : value.toString();
}

// Only the Edit and Insert states hold something to post; in any other state the dataset is left
// alone.
void postPending(ClientDataset& dataset)
{
    if (dataset.state() == DatasetState::Edit || dataset.state() == DatasetState::Insert)
        dataset.post();
}

}  // namespace

void EditingScript::run(const QString& step)
{
    // SkipEmptyParts makes several spaces act as one. words.value(i) gives an empty string for a
    // missing word instead of failing.
    const QStringList words = step.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString command = words.value(0);
    MitsumoriModule& m = *client_.module;
    if (command == QLatin1String("next")) {
        // The appended line becomes the new focus; focus asserts that appendLine gave a line.
        focus(m.slotRules.appendLine(focused()));
    } else if (command == QLatin1String("down")) {
        // The second word, such as 単価 or 金額, goes to addFirstChild as text.
        focus(m.slotRules.addFirstChild(focused(), words.value(1), false));
    } else if (command == QLatin1String("up")) {
        focus(focused()->parent());
    } else if (command == QLatin1String("go")) {
        MitsumoriNode* node = nullptr;
        for (const QString& index : words.value(1).split(QLatin1Char('.')))
            node = (node ? node->children() : client_.ws().tree.topLevel()).at(size_t(index.toInt() - 1));
        focus(node);
    } else if (command == QLatin1String("kind")) {
        setKind(words.value(1));
    } else if (command == QLatin1String("subtotal") || command == QLatin1String("total")) {
        focus(m.slotRules.appendLine(focused()));
        // The line is appended first and then turned into a subtotal or total by setKind, which
        // posts it.
        setKind(command == QLatin1String("subtotal") ? kubun::kSubtotal : kubun::kTotal);
    } else if (command == QLatin1String("expense")) {
        focus(m.slotRules.appendLine(focused()));
        ClientDataset& lines = client_.ws().CDS_MITSUMORI_SUB;
        lines.edit();
        lines.setValue(QStringLiteral("KOMOKU_NAME"), QStringLiteral("諸経費"));
        // The five words after "expense" fill these fields in order. For example, "expense 経費(階層)
        // 10 1 四捨五入 80" gives KUBUN_FLG 経費(階層), KEIHI_RITSU 10, KEIHI_MARUME 1, KEIHI_HASU_SYORI
        // 四捨五入 and KEIHI_RIEKI_RITSU 80, each converted by its field's type.
        const char* fields[] = {"KUBUN_FLG", "KEIHI_RITSU", "KEIHI_MARUME", "KEIHI_HASU_SYORI", "KEIHI_RIEKI_RITSU"};
        for (int i = 0; i < 5; ++i)
            lines.setValue(QLatin1String(fields[i]), valueFor(lines, QLatin1String(fields[i]), words.value(i + 1)));
        // Unlike a typed value, the expense line is posted at once.
        lines.post();
    } else if (command == QLatin1String("company")) {
        ClientDataset& company = client_.lookup.CDS_T_KAISYA;
        company.edit();
        // TAX_KUBUN takes the word as plain text, without valueFor.
        company.setValue(QStringLiteral("TAX_KUBUN"), words.value(1));
        company.post();
    } else if (command == QLatin1String("header")) {
        ClientDataset& header = client_.ws().CDS_MITSUMORI;
        header.edit();
        // The header edit stays open, since nothing in this branch posts it.
        header.setValue(words.value(1), valueFor(header, words.value(1), words.value(2)));
    } else if (command == QLatin1String("expect")) {
        // The whole step goes along so that a failure shows which step it came from.
        expect(words.value(1), words.value(2), words.value(3), step);
    } else {
        // For example, "M_SU 3" types 3 into M_SU of the focused line.
        type(command, words.value(1));
    }
}

// A pending edit is posted before the focus moves on, as a tree click does.
void EditingScript::focus(MitsumoriNode* node)
{
    // A fatal assertion returns from focus, so nothing below runs with a null node.
    ASSERT_NE(node, nullptr) << "no such line";
    postPending(client_.ws().CDS_MITSUMORI_SUB);
    client_.ws().tree.setFocused(node);
    // The cursor must stand on the node's row, because type and setKind edit whatever row the
    // cursor is on.
    ASSERT_TRUE(client_.ws().moveCursorTo(node));
}

void EditingScript::type(const QString& field, const QString& value)
{
    ClientDataset& lines = client_.ws().CDS_MITSUMORI_SUB;
    // The cursor is moved again in case another step moved it, so the edit lands on the focused
    // line's row.
    ASSERT_TRUE(client_.ws().moveCursorTo(focused()));
    lines.edit();
    // The edit is left open, so consecutive typing steps build up on one row until focus or
    // setKind posts it.
    lines.setValue(field, valueFor(lines, field, value));
}

void EditingScript::setKind(const QString& kind)
{
    ClientDataset& lines = client_.ws().CDS_MITSUMORI_SUB;
    ASSERT_TRUE(client_.ws().moveCursorTo(focused()));
    lines.edit();
    // The name follows the kind: kSubtotal gets kSubtotalName, and any other kind gets kTotalName.
    lines.setValue(QStringLiteral("KOMOKU_NAME"), kind == kubun::kSubtotal ? kubun::kSubtotalName : kubun::kTotalName);
    lines.setValue(QStringLiteral("KUBUN_FLG"), kind);
    lines.post();
}

QVariant EditingScript::valueFor(const ClientDataset& dataset, const QString& field, const QString& text) const
{
    // "-" yields an invalid QVariant, which empties the field.
    if (text == QLatin1String("-"))
        return {};
    // The field's declared type is looked up through its index in fields().
    switch (dataset.fields()[size_t(dataset.field(field))].type) {
    case FieldType::Money:
        // The text is parsed as Money (for example "1234" or "2.5") and wrapped by moneyValue.
        return moneyValue(Money::parse(text).value());
    case FieldType::Integer:
        // toLongLong gives 0 for text that is not a number.
        return QVariant(text.toLongLong());
    default:
        return text;
    }
}

void EditingScript::expect(const QString& target, const QString& field, const QString& value, const QString& step)
{
    MitsumoriWorkingSet& ws = client_.ws();
    QVariant actual;
    if (target == QLatin1String("header")) {
        actual = ws.CDS_MITSUMORI.value(field);
    } else {
        MitsumoriNode* node = focused();
        // "^" means the focused line's parent, and "#k" means the k-th line of the focused level,
        // so "#2" reads siblings().at(1). Any other target, such as ".", keeps the focused line.
        if (target == QLatin1String("^"))
            node = node->parent();
        else if (target.startsWith(QLatin1Char('#')))
            node = node->siblings().at(size_t(target.mid(1).toInt() - 1));
        ASSERT_NE(node, nullptr) << step.toStdString();
        // The value is read by the node's row id rather than by the cursor, so expect moves no
        // cursor.
        actual = ws.CDS_MITSUMORI_SUB.valueOf(ws.rowOf(node), ws.CDS_MITSUMORI_SUB.field(field));
    }
    const ClientDataset& source = target == QLatin1String("header") ? ws.CDS_MITSUMORI : ws.CDS_MITSUMORI_SUB;
    // The expected text goes through valueFor for the same dataset and then through shown. As a
    // result, "1070" and a stored Money 1070 meet in the same form, and "-" expects an empty
    // value.
    const QString expected = shown(valueFor(source, field, value));
    EXPECT_EQ(shown(actual).toStdString(), expected.toStdString()) << step.toStdString();
}

}  // namespace molvik::test
