#pragma once

#include "db/firebird.h"
#include "db/text_condition.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace molvik {

class ClientDataset;
class SettingsStore;

// The operators of a text row and of the 担当者 row, by their position in
// the row's list.
extern const QStringList kSearchTextOperators;    // "を含む", "である", "でない"
extern const QStringList kSearchTantoOperators;   // "である", "でない"

extern const QString kSearchDateMessage;          // "日付として認識できません。"
extern const QString kSearchPeriodMessage;        // "集計期間として正しくありません。"
extern const QString kSearchBadPeriodMessage;     // "集計する期間が不正です。"

// One condition row: ticked or not, what is typed, the operator position.
struct SearchTextRow {
    bool used = false;
    QString text;
    int op = 0;
};

// The rows of the search-condition window "見積書抽出条件".
struct EstimateSearchConditions {
    // 表紙
    SearchTextRow M_NO, CUST_NAME, M_SAKI, KOJI_NAME, M_BIKOU;
    bool dateUsed = false;
    QString startDate, endDate;   // as typed, "yyyy/mm/dd"
    SearchTextRow TANTO;          // the employee code; op 0 である, 1 でない
    QString tantoId;              // GYOSYA_ID of that code; empty when no employee has it
    // 内訳: all three apply to one and the same line
    SearchTextRow KOMOKU_NAME, SHIYO, TEKIYO;

    bool anyLineRow() const { return KOMOKU_NAME.used || SHIYO.used || TEKIYO.used; }
};

// Reads the saved rows from "F_mitsumori_sql" over `conditions`: a row is
// loaded only when its check value is 1, and a value that cannot be read
// ends that row only (it keeps what it had). The 担当者 id is not resolved.
void readSavedSearch(const SettingsStore& store, EstimateSearchConditions& conditions);
// Writes every row, ticked or not.
void saveSearch(SettingsStore& store, const EstimateSearchConditions& conditions);

// True for a sort clause of the register: a column name, qualified or not,
// optionally followed by " DESC". Nothing else reaches a statement.
bool isRegisterSortClause(const QString& clause);

// The filtered load of the register, composed from fixed fragments, bound
// parameters and a checked sort clause only.
//
// Text tests compare CP932 bytes on the server (see TextCondition), so a
// stored 髙 never makes the statement fail and ㈱ never matches ①; what the
// server lists is then checked again on the decoded texts: the header's on
// each listed row, the breakdown's by reading the candidate lines of each
// listed estimate until one passes every breakdown test.
class EstimateSearch {
public:
    // Throws Error(kSearchBadPeriodMessage) when the date row is ticked and
    // a date cannot be read, or Error for a sort clause that is not one.
    EstimateSearch(const EstimateSearchConditions& conditions, const QString& sortClause);

    const QString& sql() const { return sql_; }
    const Params& params() const { return params_; }

    // Opens `list` with the query and hides the rows that the exact tests
    // refuse. Throws Error with the server's message.
    void load(Connection& connection, ClientDataset& list) const;

private:
    // The M_IDs of `list` (all its rows) that pass the exact tests.
    QSet<QString> confirmed(Transaction& transaction, const ClientDataset& list) const;

    QString sql_;
    Params params_;
    struct HeaderTest {
        QString field;   // the list's field
        TextCondition test;
    };
    std::vector<HeaderTest> header_;
    std::vector<TextCondition> lines_;
    QString linesSql_;                    // the candidate lines of one estimate
    Params linesParams_;                  // after its M_ID
};

}  // namespace molvik
