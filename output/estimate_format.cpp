/*
 * Turns one row of the format dataset into an EstimateFormat and picks which row a print uses.
 * RowReader reads cells by field name, so a column the dataset lacks reads as empty text, false or
 * 0 instead of failing. forOutput finds a row through rowOfId or selectedRow, then fromRow copies
 * it into plain fields. The number-format helpers and defaultFileName work only on those copied
 * fields.
 */
#include "output/estimate_format.h"

#include "common/error.h"
#include "common/file_name.h"
#include "db/dataset.h"

namespace molvik {
namespace {

// Flags are compared to this exact text; any other value, empty included, reads as off.
const QString kOn = QStringLiteral("○");

// Same order as the Item enum, so index i names the FLG, COL1 and COL2 columns of item i: NO gives
// NO_FLG, NO_COL1 and NO_COL2.
const char* const kItemNames[kItemCount] = {"NO", "KOMOKU", "SHIYO", "M_SU", "NET_SU1", "TANI", "M_TANKA",
                                            "NET_TANKA1", "M_KEI", "NET_KEI1", "RIEKI_RITSU1", "RIEKI1", "TEKIYO"};

class RowReader {
public:
    RowReader(const ClientDataset& formats, int row) : formats_(formats), row_(row) {}

    // Looks the field up by name on every call; a negative index means the column is absent and
    // yields an invalid QVariant, which converts to empty text, false and 0.
    QVariant value(const QString& name) const
    {
        const int field = formats_.fieldIndex(name);
        return field < 0 ? QVariant() : formats_.valueAt(row_, field);
    }
    QString text(const QString& name) const { return value(name).toString(); }
    bool flag(const QString& name) const { return text(name) == kOn; }
    int number(const QString& name) const { return value(name).toInt(); }

private:
    const ClientDataset& formats_;
    int row_;
};

// `own` for a whole value and `ownDecimal` for one with a fraction, as the
// format names them; where it names none, `decimals` places at most.
QString numberFormat(const Money& value, const QString& own, const QString& ownDecimal, int decimals)
{
    // The choice between own and ownDecimal looks at the unrounded value, so 2.004 takes
    // ownDecimal even where the fallback below would round it to a whole 2.
    const qint64 units = value.units();
    const QString& named = units % Money::kUnitsPerWhole != 0 ? ownDecimal : own;
    if (!named.isEmpty())
        return named;
    // The fraction as shown: 0.001 at two places is a whole 0.
    qint64 step = Money::kUnitsPerWhole;
    // step is the unit count of the last shown decimal: kUnitsPerWhole divided by 10 once per
    // place.
    for (int i = 0; i < decimals; ++i)
        step /= 10;
    // Rounds the magnitude half up to that step; the sign is dropped because only whether a
    // fraction remains matters. At two places 1.234 becomes 1.23, which keeps a fraction, and
    // 2.004 becomes 2.00, which takes the whole format.
    const qint64 shown = (units < 0 ? -units + step / 2 : units + step / 2) / step * step;
    if (shown % Money::kUnitsPerWhole == 0)
        return QStringLiteral("#,##0;[Red]-#,##0");
    // One optional digit per place, so 1.5 at two places prints as 1.5, not 1.50; the negative
    // half repeats the pattern in red.
    const QString places = QStringLiteral("#,##0.") + QString(decimals, u'#');
    return places + QStringLiteral(";[Red]-") + places;
}

}  // namespace

QString EstimateFormat::quantityFormat(const Money& value) const
{
    return numberFormat(value, suFormat, suDecimalFormat, 4);
}

QString EstimateFormat::unitPriceFormat(const Money& value) const
{
    return numberFormat(value, tankaFormat, tankaDecimalFormat, 2);
}

EstimateFormat EstimateFormat::fromRow(const ClientDataset& formats, int row)
{
    const RowReader r(formats, row);
    EstimateFormat f;
    // Missing or non-numeric cells become 0 through QVariant::toInt.
    f.formatId = r.number(QStringLiteral("FORMAT_ID"));
    f.formatName = r.text(QStringLiteral("FORMAT_NAME"));
    // Trimmed so spaces around the stored path don't make build's file check fail.
    f.xlsPath = r.text(QStringLiteral("XLS_PATH")).trimmed();
    f.fileNameKubun = r.text(QStringLiteral("FILE_NAME_KUBUN"));
    f.kojiNameFlg = r.flag(QStringLiteral("KOJI_NAME_FLG"));
    f.funcFlg = r.flag(QStringLiteral("FUNC_FLG"));
    f.tankaFlg = r.flag(QStringLiteral("TANKA_FLG"));
    f.taxFlg = r.flag(QStringLiteral("TAX_FLG"));
    f.sheetNameNo = r.flag(QStringLiteral("SHEET_NAME_NO"));
    f.sheetNameKomoku = r.flag(QStringLiteral("SHEET_NAME_KOMOKU"));
    f.sheetNameKikaku = r.flag(QStringLiteral("SHEET_NAME_KIKAKU"));
    f.dtlOnHyoshiFlg = r.flag(QStringLiteral("DTL_ON_HYOSHI_FLG"));
    f.dtlNotKaipageFlg = r.flag(QStringLiteral("DTL_NOT_KAIPAGE_FLG"));
    f.netFlg = r.text(QStringLiteral("NET_FLG"));
    f.hideChildPrintFlg = r.text(QStringLiteral("HIDE_CHILD_PRINT_FLG"));
    f.dtlStartRow1 = r.number(QStringLiteral("DTL_START_ROW1"));
    f.uchiwakeRowCount1 = r.number(QStringLiteral("UCHIWAKE_ROW_COUNT1"));
    f.dtlStartRow2 = r.number(QStringLiteral("DTL_START_ROW2"));
    f.uchiwakeRowCount2 = r.number(QStringLiteral("UCHIWAKE_ROW_COUNT2"));
    // Builds the column names from kItemNames; an item whose _COL column is missing gets column 0,
    // and its flag decides whether that column is used at all.
    for (int i = 0; i < kItemCount; ++i) {
        const QString name = QLatin1String(kItemNames[i]);
        f.itemFlags[size_t(i)] = r.flag(name + QStringLiteral("_FLG"));
        f.columns1[size_t(i)] = r.number(name + QStringLiteral("_COL1"));
        f.columns2[size_t(i)] = r.number(name + QStringLiteral("_COL2"));
    }
    f.suFormat = r.text(QStringLiteral("SU_FORMAT"));
    f.suDecimalFormat = r.text(QStringLiteral("SU_DECIMAL_FORMAT"));
    f.tankaFormat = r.text(QStringLiteral("TANKA_FORMAT"));
    f.tankaDecimalFormat = r.text(QStringLiteral("TANKA_DECIMAL_FORMAT"));
    f.midashiBold = r.flag(QStringLiteral("MIDASHI_B_FLG"));
    f.midashiItalic = r.flag(QStringLiteral("MIDASHI_I_FLG"));
    f.midashiUnderline = r.flag(QStringLiteral("MIDASHI_U_FLG"));
    f.midashiFont = r.text(QStringLiteral("MIDASHI_FONT"));
    return f;
}

int EstimateFormat::selectedRow(const ClientDataset& formats)
{
    // The first row in dataset order whose SELECT_FLG is exactly the on mark wins; if the column
    // is absent no row can match.
    const int select = formats.fieldIndex(QStringLiteral("SELECT_FLG"));
    for (int row = 0; row < formats.rowCount(); ++row)
        if (select >= 0 && formats.valueAt(row, select).toString() == kOn)
            return row;
    // No format chosen yet: the first of the list as the format window orders it.
    const int sort = formats.fieldIndex(QStringLiteral("SORT_ID"));
    const int id = formats.fieldIndex(QStringLiteral("FORMAT_ID"));
    // Keeps the row with the smallest (SORT_ID, FORMAT_ID) pair; strict less-than lets the earlier
    // row win a full tie, and an empty dataset leaves -1. Sort 1 with id 7 beats sort 1 with id 9
    // and sort 2 with id 3.
    int best = -1;
    for (int row = 0; row < formats.rowCount(); ++row) {
        if (best < 0) {
            best = row;
            continue;
        }
        const auto key = [&](int r) {
            return std::make_pair(formats.valueAt(r, sort).toLongLong(), formats.valueAt(r, id).toLongLong());
        };
        if (key(row) < key(best))
            best = row;
    }
    return best;
}

int EstimateFormat::rowOfId(const ClientDataset& formats, int formatId)
{
    // Returns the first row in dataset order whose FORMAT_ID converts to formatId.
    const int id = formats.fieldIndex(QStringLiteral("FORMAT_ID"));
    for (int row = 0; row < formats.rowCount(); ++row)
        if (formats.valueAt(row, id).toInt() == formatId)
            return row;
    return -1;
}

EstimateFormat EstimateFormat::forOutput(const ClientDataset& formats, std::optional<int> formatId)
{
    // Given an id there is no fallback: an unknown id throws rather than using the selected
    // format.
    const int row = formatId ? rowOfId(formats, *formatId) : selectedRow(formats);
    if (row < 0)
        throw Error(formatId ? QStringLiteral("書式 %1 がありません。").arg(*formatId)
                             : QStringLiteral("書式が登録されていません。"));
    return fromRow(formats, row);
}

QString EstimateFormat::defaultFileName(const QString& mNo, const QString& kojiName, const QString& extension) const
{
    // Only the exact text 見積No picks the estimate-number form; anything else, empty included, uses
    // the project name. Format A with M_NO 0012 and ".pdf" gives "A No0012.pdf", with safeFileName
    // applied before the extension is added.
    return safeFileName(fileNameKubun == QStringLiteral("見積No") ? formatName + QStringLiteral(" No") + mNo
                                                                 : formatName + QLatin1Char(' ') + kojiName)
           + extension;
}

}  // namespace molvik
