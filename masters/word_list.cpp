/*
 * Defines the fixed settings of the four word lists and the two dataset wrappers that read and
 * write them. WordList loads a whole table in SORT_ID order, filters it on the client by a typed
 * beginning, swaps neighbours' sort values and deletes rows. WordRecord opens one word for editing
 * and gives a new word the next sort value. Both save and delete by the word field alone as key.
 */
#include "masters/word_list.h"

#include "common/error.h"
#include "common/money.h"
#include "db/firebird.h"
#include "db/list_writes.h"

#include <array>

namespace molvik {
namespace {

const QString kSortId = QStringLiteral("SORT_ID");

WordListTraits traitsOf(const char* table, const char* wordField, const char* name, const char* title,
                        int columnWidth, bool hasFilterBox, int minimumWidth, int minimumHeight, bool units)
{
    // Captions and messages are built from the title: "項目" gives "項目リスト", "項目登録" and the hints.
    // Form names come from name, so "komoku" gives F_komoku_list and F_komoku_sub.
    const QString word = QString::fromUtf8(title);
    const QString form = QString::fromLatin1(name);
    // units sets reloadOnShow and its negation sets editNeedsGridFocus, so the two flags always
    // differ.
    return {QString::fromLatin1(table),
            QString::fromLatin1(wordField),
            QStringLiteral("F_%1_list").arg(form),
            word + QStringLiteral("リスト"),
            word,
            columnWidth,
            hasFilterBox,
            minimumWidth,
            minimumHeight,
            units,
            !units,
            QStringLiteral("F_%1_sub").arg(form),
            word + QStringLiteral("登録"),
            word + QStringLiteral("を入力してください。"),
            QStringLiteral("すでに%1登録画面が開かれています。").arg(word),
            word + QStringLiteral("を新規登録します。"),
            QStringLiteral("選択している%1を編集します。").arg(word),
            QStringLiteral("選択している%1を削除します。").arg(word)};
}

// The pick list of units is taller and narrower, has no filter box, re-reads
// its words whenever it is shown and lets 編集 and 削除 work without the
// grid's focus.
const std::array<WordListTraits, 4> kTraits{
    traitsOf("T_KOMOKU", "KOMOKU_NAME", "komoku", "項目", 250, true, 262, 100, false),
    traitsOf("T_SHIYO", "SHIYO", "shiyo", "規格・摘要", 250, true, 262, 100, false),
    traitsOf("T_TANI", "TANI", "tani", "単位", 190, false, 217, 270, true),
    traitsOf("T_TEKIYO", "TEKIYO", "tekiyo", "備考", 250, true, 262, 100, false),
};

ApplyTarget byWord(const WordListTraits& traits)
{
    // KeyOnly with the word field as the only key column, so rows are found by their word.
    return {traits.table, {traits.wordField}, ApplyMode::KeyOnly};
}

}  // namespace

// The kind's enum value is used as the index, so kTraits must list the kinds in the order of
// WordListKind.
const WordListTraits& wordListTraits(WordListKind kind)
{
    return kTraits[size_t(kind)];
}

QString wordSaveFailedMessage()
{
    return QStringLiteral("登録エラーが発生しました。\r\n\r\n※既に登録されていないか確認してください。");
}

// ------------------------------------------------------------------ WordList

WordList::WordList(WordListKind kind, Connection& connection)
    : traits_(wordListTraits(kind)), connection_(connection)
{
}

void WordList::load()
{
    Transaction transaction(connection_);
    dataset_.open(transaction, QStringLiteral("SELECT * FROM %1 ORDER BY SORT_ID").arg(traits_.table));
    transaction.commit();
    // Puts the remembered beginning back onto the freshly read rows. On an inactive dataset
    // setPrefix only stores the prefix, so a prefix typed before the first load still applies
    // here.
    setPrefix(prefix_);
}

void WordList::setPrefix(const QString& prefix)
{
    prefix_ = prefix;
    if (!dataset_.isActive())
        return;
    if (prefix.isEmpty()) {
        dataset_.clearFilter();
        return;
    }
    const int word = dataset_.field(traits_.wordField);
    // startsWith is case-sensitive. The lambda copies the field index and the prefix, so later
    // calls cannot change a filter already set.
    dataset_.setFilter([word, prefix](const RowView& row) { return row.value(word).toString().startsWith(prefix); });
}

QString WordList::currentWord() const
{
    if (!dataset_.isActive() || dataset_.currentRow() < 0)
        return {};
    return dataset_.value(traits_.wordField).toString();
}

bool WordList::moveToWord(const QString& word)
{
    return dataset_.isActive() && dataset_.locate(traits_.wordField, word);
}

WordList::MoveOutcome WordList::move(Direction direction)
{
    if (!dataset_.isActive())
        return MoveOutcome::Refused;
    const int row = dataset_.currentRow();
    const int neighbour = direction == Direction::Up ? row - 1 : row + 1;
    // A move off either end, or with no current row, is refused before anything is written.
    if (row < 0 || neighbour < 0 || neighbour >= dataset_.rowCount())
        return MoveOutcome::Refused;

    const int word = dataset_.field(traits_.wordField);
    const int sort = dataset_.field(kSortId);
    const QString a = dataset_.valueAt(row, word).toString();
    const QString b = dataset_.valueAt(neighbour, word).toString();
    const Money aSort = dataset_.valueAt(row, sort).value<Money>();
    const Money bSort = dataset_.valueAt(neighbour, sort).value<Money>();
    // A steps half a place past B first, so that no two words share a value
    // at any moment; then B takes A's value and A steps back onto B's.
    const Money half = Money::fromUnits(Money::kUnitsPerWhole / 2);
    // Example moving up, with A at 5 and B above it at 4: A goes to 3.5, B to 5, then A to 4.
    // Moving down from A at 4 and B at 5: A goes to 5.5, B to 4, then A to 5.
    const Money past = direction == Direction::Up ? -half : half;
    const auto money = [](const Money& value) { return QVariant::fromValue(value); };
    if (!writeSortSteps(dataset_, connection_, byWord(traits_), traits_.wordField, sort,
                        {{a, money(bSort + past)}, {b, money(aSort)}, {a, money(bSort)}})) {
        // The current row is put back on A even after a failure.
        moveToWord(a);
        return MoveOutcome::Failed;
    }
    // The loaded rows take the stored order at once.
    dataset_.sort({{sort}, {word}});
    moveToWord(a);
    return MoveOutcome::Moved;
}

bool WordList::deleteCurrent()
{
    return deleteCurrentRow(dataset_, connection_, byWord(traits_));
}

// ---------------------------------------------------------------- WordRecord

WordRecord::WordRecord(WordListKind kind, Connection& connection)
    : traits_(wordListTraits(kind)), connection_(connection)
{
}

void WordRecord::open(const QString& word)
{
    Transaction transaction(connection_);
    dataset_.open(transaction, QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(traits_.table, traits_.wordField),
                  {word});
    transaction.commit();
}

QString WordRecord::word() const
{
    return dataset_.isActive() && dataset_.currentRow() >= 0 ? dataset_.value(traits_.wordField).toString()
                                                             : QString();
}

bool WordRecord::wordIsBlank() const
{
    return word().trimmed().isEmpty();
}

void WordRecord::fillSortId()
{
    // A record that already carries a sort value keeps its place; only a record without one is
    // given a value.
    if (dataset_.value(kSortId).isValid())
        return;
    Transaction transaction(connection_);
    const Money last = queryValue(transaction, QStringLiteral("SELECT MAX(SORT_ID) FROM %1").arg(traits_.table))
                           .value<Money>();
    transaction.commit();
    // orZero covers an empty table, whose MAX is null, so the first word gets 1. After a largest
    // value of 7, the new word gets 8.
    dataset_.setValue(kSortId, QVariant::fromValue(last.orZero() + Money::fromInt(1)));
}

ApplyTarget WordRecord::applyTarget() const
{
    return byWord(traits_);
}

}  // namespace molvik
