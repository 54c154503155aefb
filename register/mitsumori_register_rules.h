#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace molvik {

struct CsvField;

// The estimate register's rules, apart from its window.

// The field of the 見積金額 column: the total before tax when the setting
// "KingakuKubun" is "税抜き", else the total including tax.
QString mitsumoriAmountField(const QString& kingakuKubun);

// The ORDER BY column for a click on the title of `field`. 担当者 sorts by
// the employee's reading, not by the short name shown.
QString mitsumoriTitleSortColumn(const QString& field);

// Rows drawn red throughout: estimates still being created on some client.
bool isPlaceholderRow(const QVariant& kojiName);
// Amounts below zero are drawn red.
bool isNegativeAmount(const QVariant& value);

// Where a full load leaves the cursor: on the first row when the list had
// a current row, else on the last (a fresh list in registration order
// stands on the newest estimate). -1 for an empty list.
int rowAfterFullLoad(bool hadCurrentRow, int rowCount);

// The fields the CSV export writes, in their order, with their labels.
const std::vector<CsvField>& mitsumoriExportFields();

// A new placeholder estimate from `create`; when it gives no id, `wait`
// one second and ask once more. Empty when the second attempt fails too.
QString obtainNewEstimateId(const std::function<QString()>& create, const std::function<void(int ms)>& wait);

extern const QString kNoNewEstimateIdMessage;   // "見積No取得に失敗しました。再度実行してください。"

}  // namespace molvik
