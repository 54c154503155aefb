/*
 * Works out what the breakdown grid and tree show for a line: tests of its kind, the texts of its
 * tree node, header caption and ancestor path, text search, and the shade and colour of each cell,
 * with the field a sum line shows in a column. The functions share no state. Each one reads a
 * line's data, and some also walk its parent links or the tree order.
 */
#include "estimate/model/line_display.h"

#include "common/display_format.h"
#include "estimate/model/line_kind.h"
#include "estimate/model/mitsumori_tree.h"

#include <QStringList>

namespace molvik {
namespace {

// The full-width space that separates the parts of node texts and captions.
const QString kWideSpace = QStringLiteral("\u3000");

bool isSubtotalOrTotal(const TMitsumoriTreeData& line)
{
    return line.KUBUN_FLG == kubun::kSubtotal || line.KUBUN_FLG == kubun::kTotal;
}

}  // namespace

bool isTotalLine(const MitsumoriNode* line)
{
    return line && line->data().KUBUN_FLG == kubun::kTotal;
}

bool isExpenseLine(const MitsumoriNode* line)
{
    // orZero turns an unset rate into zero, so only a non-zero rate counts here; KUBUN_FLG is not
    // looked at.
    return line && !line->data().KEIHI_RITSU.orZero().isZero();
}

bool isHeading(const MitsumoriNode* line)
{
    return line && line->hasChildren();
}

bool isSumLine(const TMitsumoriTreeData& line)
{
    // Any non-empty KUBUN_FLG counts, the expense range marks included, and so does a non-zero
    // rate with no mark.
    return !line.KUBUN_FLG.isEmpty() || !line.KEIHI_RITSU.orZero().isZero();
}

QString treeNodeText(const TMitsumoriTreeData& line, const TreeTextFlags& flags)
{
    QString text;
    if (flags.komokuName) {
        if (!line.KOMOKU_NO.isEmpty())
            text = line.KOMOKU_NO + QLatin1Char('.');
        text += line.KOMOKU_NAME;
    }
    const auto addPart = [&](const QString& part) { text += (text.isEmpty() ? QString() : kWideSpace) + part; };
    if (flags.shiyo && !line.SHIYO.trimmed().isEmpty())
        addPart(line.SHIYO);
    // The quantity and amount parts appear only when non-zero, so an unset or zero value adds
    // nothing.
    if (flags.quantity && !line.M_SU.orZero().isZero())
        addPart(QLatin1Char('[') + formatMoney(line.M_SU, u",0.####") + line.TANI + QLatin1Char(']'));
    if (flags.amount && !line.M_KEI.orZero().isZero())
        addPart(QLatin1Char('[') + formatMoney(line.M_KEI, u",0") + QStringLiteral("円]"));
    return text;
}

QString lineCaption(const TMitsumoriTreeData& line)
{
    QString caption = line.KOMOKU_NO.isEmpty() ? line.KOMOKU_NAME : line.KOMOKU_NO + QStringLiteral(". ") + line.KOMOKU_NAME;
    if (!line.SHIYO.isEmpty())
        caption += kWideSpace + line.SHIYO;
    return caption;
}

QString levelPath(const MitsumoriNode* line)
{
    QStringList names;
    // Climbing from the parent and prepending puts the top-level ancestor first and leaves the
    // line itself out; a null or top-level line gives an empty string.
    for (const MitsumoriNode* up = line ? line->parent() : nullptr; up; up = up->parent())
        names.prepend(lineCaption(up->data()));
    return names.join(QStringLiteral(" - "));
}

bool showsAsSingleLine(const MitsumoriNode* line)
{
    // The line is dereferenced, so it must not be null; a hidden heading itself counts as a single
    // line.
    if (!line->hasChildren() || line->data().HIDE_CHILD_FLG == kubun::kHidden)
        return true;
    for (const MitsumoriNode* up = line->parent(); up; up = up->parent())
        if (up->data().HIDE_CHILD_FLG == kubun::kHidden)
            return true;
    return false;
}

MitsumoriNode* findLine(const MitsumoriTree& tree, const QString& field, const QString& text,
                        const MitsumoriNode* after)
{
    const auto valueOf = [&](const TMitsumoriTreeData& d) -> const QString& {
        if (field == QLatin1String("SHIYO"))
            return d.SHIYO;
        if (field == QLatin1String("TANI"))
            return d.TANI;
        if (field == QLatin1String("TEKIYO"))
            return d.TEKIYO;
        // Any other field name searches KOMOKU_NAME.
        return d.KOMOKU_NAME;
    };
    // With `after` given, every node up to and including it is skipped; an `after` that is not in
    // the tree makes the search find nothing.
    bool searching = after == nullptr;
    for (MitsumoriNode* node : tree.inTreeOrder()) {
        if (!searching) {
            searching = node == after;
            continue;
        }
        // The match is case-sensitive, and an empty `text` matches the first candidate.
        if (valueOf(node->data()).contains(text, Qt::CaseSensitive))
            return node;
    }
    return nullptr;
}

CellShade standardShade(const TMitsumoriTreeData& line, int childCount, const QString& field, bool focused)
{
    // The order sets precedence: focus, then a NET_SU1 that differs from M_SU, then headings, then
    // sum lines. A subtotal with children is therefore shaded as a heading.
    if (focused)
        return CellShade::Focused;
    if (field == QLatin1String("NET_SU1") && line.NET_SU1 != line.M_SU)
        return CellShade::QuantityDiffers;
    if (childCount >= 1)
        return CellShade::Heading;
    if (isSubtotalOrTotal(line))
        return CellShade::SumLine;
    return CellShade::Window;
}

bool leftOutOfPrint(const MitsumoriNode* line, const PrintedLines& format)
{
    const TMitsumoriTreeData& d = line->data();
    // With NET_FLG hidden, a zero-quantity line is left out when it is a heading or its amount is
    // zero as well.
    if (format.NET_FLG == kubun::kHidden && d.M_SU.orZero().isZero()
        && (line->hasChildren() || d.M_KEI.orZero().isZero()))
        return true;
    // Only when the format sets no HIDE_CHILD_PRINT_FLG are lines below a hidden heading left out;
    // the hidden heading itself stays.
    if (format.HIDE_CHILD_PRINT_FLG.isEmpty())
        for (const MitsumoriNode* up = line->parent(); up; up = up->parent())
            if (up->data().HIDE_CHILD_FLG == kubun::kHidden)
                return true;
    return false;
}

CellTone cellTone(const TMitsumoriTreeData& line, int childCount, const QString& field, bool negative,
                  bool readOnlyColumn)
{
    // Red is tested first, so negative values and the profit-rate column stay red even on sum
    // lines.
    if (negative || field == QLatin1String("RIEKI_RITSU1"))
        return CellTone::Red;
    if (isSumLine(line) || readOnlyColumn)
        return CellTone::Blue;
    const bool unitPrice = field == QLatin1String("M_TANKA") || field == QLatin1String("NET_TANKA1");
    if (unitPrice && childCount >= 1)
        return CellTone::Blue;
    return CellTone::Normal;
}

QString shownField(const TMitsumoriTreeData& line, const QString& field)
{
    if (!isSubtotalOrTotal(line))
        return field;
    if (field == QLatin1String("M_KEI"))
        return QStringLiteral("M_SYOKEI");
    if (field == QLatin1String("NET_KEI1"))
        return QStringLiteral("NET_SYOKEI1");
    if (field == QLatin1String("RIEKI1"))
        return QStringLiteral("SYOKEI_RIEKI1");
    if (field == QLatin1String("RIEKI_RITSU1"))
        return QStringLiteral("SYOKEI_RIEKI_RITSU1");
    // On a subtotal or total, M_SU shows M_SU_SYOKEI except on breakdown pages, where it keeps its
    // own field.
    if (field == QLatin1String("M_SU") && line.PAGE_KUBUN != kubun::kBreakdown)
        return QStringLiteral("M_SU_SYOKEI");
    return field;
}

}  // namespace molvik
