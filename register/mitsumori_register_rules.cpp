/*
 * Small rules of the estimate register: which total to show, which column a title sort uses,
 * placeholder and negative-amount tests, which row to select after a full reload, the CSV export
 * columns, and getting a new estimate id with one retry.
 */
#include "register/mitsumori_register_rules.h"

#include "common/money.h"
#include "kit/csv_export.h"
#include "estimate/model/records.h"

namespace molvik {

const QString kNoNewEstimateIdMessage = QStringLiteral("見積No取得に失敗しました。再度実行してください。");

QString mitsumoriAmountField(const QString& kingakuKubun)
{
    // Any value other than "税抜き", empty included, picks the tax-included total.
    return kingakuKubun == QStringLiteral("税抜き") ? QStringLiteral("M_KEI") : QStringLiteral("M_KEI_KOMI");
}

QString mitsumoriTitleSortColumn(const QString& field)
{
    // The employee name sorts by its kana column; "G.GYOSYA_NAME_KANA" still passes
    // isRegisterSortClause.
    if (field == QStringLiteral("TANTO_NAME"))
        return QStringLiteral("G.GYOSYA_NAME_KANA");
    // Qualified: the employee table shares some column names with the header.
    return QStringLiteral("M.") + field;
}

bool isPlaceholderRow(const QVariant& kojiName)
{
    return kojiName.toString() == MitsumoriRecords::kPlaceholderName;
}

bool isNegativeAmount(const QVariant& value)
{
    // A null Money counts as not negative.
    if (value.metaType() == QMetaType::fromType<Money>()) {
        const Money amount = value.value<Money>();
        return !amount.isNull() && amount.units() < 0;
    }
    // Other types, strings included, are never negative.
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value.toDouble() < 0;
    default:
        return false;
    }
}

int rowAfterFullLoad(bool hadCurrentRow, int rowCount)
{
    // No rows give -1. Otherwise the first row when a row was current, else the last: 5 rows with
    // none current give 4.
    if (rowCount <= 0)
        return -1;
    return hadCurrentRow ? 0 : rowCount - 1;
}

const std::vector<CsvField>& mitsumoriExportFields()
{
    // Built once, on the first call.
    static const std::vector<CsvField> fields = [] {
        std::vector<CsvField> list;
        const char* const pairs[][2] = {
            {"M_DATE", "見積日"},     {"M_NO", "No"},
            {"CUST_NAME", "顧客名"},  {"KEISYO", "敬称"},
            {"M_SAKI", "見積先"},     {"YUBIN", "〒"},
            {"ADDRESS1", "都道府県"}, {"ADDRESS2", "市区町村"},
            {"ADDRESS3", "町域"},     {"ADDRESS4", "番地"},
            {"ADDRESS5", "ビル名等"}, {"TEL", "TEL"},
            {"FAX", "FAX"},           {"KOJI_NAME", "工事名"},
            {"TAX_RITSU", "消費税率"}, {"TAX_KUBUN", "端数処理"},
            {"M_KEI", "税抜き合計"},  {"M_TAX", "消費税"},
            {"M_KEI_KOMI", "税込合計"}, {"M_BIKOU", "メモ"},
            {"TANTO_NAME", "担当者"}, {"YUKOKIGEN", "有効期限"},
            {"NONYU_BASYO", "納入場所"}, {"NONYU_KIJITSU", "納入期日"},
            {"PAY_JOKEN", "お支払条件"}, {"M_BIKOU1", "備考1"},
            {"M_BIKOU2", "備考2"},    {"M_BIKOU3", "備考3"},
            {"M_BIKOU4", "備考4"},    {"M_BIKOU5", "備考5"},
            {"M_BIKOU6", "備考6"},    {"NET_KEI1", "実行予算税抜き合計"},
            {"NET_TAX1", "実行予算消費税"}, {"NET_KEI_KOMI1", "実行予算税込合計"},
        };
        for (const auto& pair : pairs)
            list.push_back({QString::fromUtf8(pair[0]), QString::fromUtf8(pair[1])});
        return list;
    }();
    return fields;
}

QString obtainNewEstimateId(const std::function<QString()>& create, const std::function<void(int ms)>& wait)
{
    // One retry after a 1000 ms wait; a second kNoId gives an empty string.
    QString id = create();
    if (id != MitsumoriRecords::kNoId)
        return id;
    wait(1000);
    id = create();
    return id == MitsumoriRecords::kNoId ? QString() : id;
}

}  // namespace molvik
