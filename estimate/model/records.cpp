/*
 * Moves estimates between the database and the working set's header and line datasets. It creates
 * a header row with a proposed number, and it loads an estimate as new, copied or existing. It
 * also saves the pending line and header changes in one transaction, deletes an estimate with its
 * lines, and checks whether an estimate exists. Failures come back to callers as `kNoId` or as a
 * `CommitResult` message. A save that lost to another client gets its own message.
 */
#include "estimate/model/records.h"

#include "db/firebird.h"
#include "estimate/model/flag_guard.h"
#include "estimate/model/hooks_paused.h"
#include "estimate/model/ids.h"
#include "estimate/model/line_kind.h"
#include "estimate/model/working_set.h"

#include <QDateTime>

#include <utility>

namespace molvik {
namespace {

// The line table is applied before the header table in `MITSUMORI_COMMIT`, with its rows keyed by
// M_SUB_ID.
const ApplyTarget kLinesTable{QStringLiteral("T_MITSUMORI_SUB"), {QStringLiteral("M_SUB_ID")}, ApplyMode::KeyOnly};
// What a save that lost to another client's change or deletion tells the
// user, with the server's own words (if any) below.
QString lostToAnotherClient(const QString& serverText)
{
    QString text = QStringLiteral("他のクライアントがこの見積データを変更または削除したため、保存できませんでした。\n"
                                  "入力した内容は画面に残っています。エクスポートでテキストファイルに書き出してから、"
                                  "見積データを開き直してください。");
    // The server text, when there is any, follows a blank line.
    if (!serverText.isEmpty())
        text += QStringLiteral("\n\n") + serverText;
    return text;
}

const ApplyTarget kHeaderTable{QStringLiteral("T_MITSUMORI"), {QStringLiteral("M_ID")}, ApplyMode::KeyOnly};

void postIfEditing(ClientDataset& dataset)
{
    // In any other state this does nothing, so callers can post without checking first.
    if (dataset.state() == DatasetState::Edit || dataset.state() == DatasetState::Insert)
        dataset.post();
}

// Positions of the dataset's stored fields within a statement's columns.
std::vector<std::pair<int, int>> matchColumns(const ClientDataset& dataset, const Statement& source,
                                              const QStringList& skipped)
{
    // Builds pairs of (field index, column index). Computed fields, skipped names and fields that
    // have no column in the statement are left out.
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i < int(dataset.fields().size()); ++i) {
        const FieldDef& def = dataset.fields()[size_t(i)];
        if (def.computed || skipped.contains(def.name))
            continue;
        const int column = source.columnIndex(def.name);
        if (column >= 0)
            pairs.emplace_back(i, column);
    }
    return pairs;
}

}  // namespace

// `INSERT_T_MITSUMORI` returns this id when creation fails.
const QString MitsumoriRecords::kNoId = QStringLiteral("0000000000");
// This is the KOJI_NAME of a newly inserted row; `open` clears it for a new estimate.
const QString MitsumoriRecords::kPlaceholderName = QStringLiteral("他のクライアントが編集中...");
const QString MitsumoriRecords::kCopyPrefix = QStringLiteral("（コピー） ");

MitsumoriRecords::MitsumoriRecords(Connection& connection, MitsumoriWorkingSet& workingSet, MitsumoriIds& ids)
    : connection_(connection), ws_(workingSet), ids_(ids)
{
}

// Proposes the numeric maximum plus one, zero-padded to the length of the greatest number text.
// For example, 41 with "000041" gives "000042". An empty table gives "1". Numbers are never
// truncated: 999 with "999" gives "1000".
QString MitsumoriRecords::proposeEstimateNumber(Transaction& transaction)
{
    try {
        const QVariant highest
            = queryValue(transaction, QStringLiteral("SELECT  MAX(CAST(M_NO AS INTEGER)) AS M_NO FROM  T_MITSUMORI "));
        const QVariant greatestText
            = queryValue(transaction, QStringLiteral("SELECT  MAX(M_NO) AS M_NO FROM  T_MITSUMORI "));
        const qint64 next = (highest.isValid() ? highest.toLongLong() : 0) + 1;
        return QStringLiteral("%1").arg(next, int(greatestText.toString().size()), 10, QLatin1Char('0'));
    } catch (const DbError& e) {
        // A number text that is not numeric leaves the proposal empty; a
        // lost lock must end the whole creation.
        if (isConcurrencyConflict(e.code()))
            throw;
        return {};
    }
}

QString MitsumoriRecords::INSERT_T_MITSUMORI()
{
    // Proposal and insert share one transaction, which first locks the one
    // company row: a client creating an estimate at the same moment waits
    // for this one to commit, then proposes after its number. Where the
    // engine reports the wait as a conflict, the creation starts again.
    constexpr int kAttempts = 50;
    // Each attempt uses a new transaction. Only concurrency conflicts retry, up to `kAttempts`.
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction transaction(connection_);
            {
                Statement lock(transaction, QStringLiteral("SELECT 1 FROM T_KAISYA WITH LOCK"));
                lock.open();
                // The rows are read to the end so that the lock is taken before the number is
                // proposed.
                while (lock.fetch()) {
                }
            }
            const QString number = proposeEstimateNumber(transaction);
            const QString id = MitsumoriIds::newMId(transaction);
            Statement insert(transaction, QStringLiteral("INSERT INTO T_MITSUMORI (M_ID, M_NO, INSERT_DATE, KOJI_NAME)"
                                                         " VALUES (?, ?, ?, ?)"));
            // An empty proposal is stored as no number, so that it never
            // blocks the proposals of later estimates.
            insert.execute({id, number.isEmpty() ? QVariant() : QVariant(number), QDateTime::currentDateTime(),
                            kPlaceholderName});
            // Committing ends the wait for any client blocked on the same lock.
            transaction.commit();
            return id;
        } catch (const DbError& e) {
            // Any other database error, or the last conflict, gives `kNoId` with nothing
            // committed.
            if (!isConcurrencyConflict(e.code()) || attempt == kAttempts)
                return kNoId;
        } catch (const Error&) {
            // Errors that are not database errors fail at once, without a retry.
            return kNoId;
        }
    }
}

void MitsumoriRecords::open(const QString& mId, OpenMode mode, bool copy, const QString& sourceId)
{
    // The calculation and undo-point flags are held for the whole method through these guards.
    FlagGuard noCalculation(ws_.CalcStopFlg, true);
    FlagGuard noUndoPoints(ws_.SvPointFlg, false);
    {
        Transaction transaction(connection_);
        // The load gets its own transaction, which is committed before any dataset is edited.
        ws_.load(transaction, mId);
        transaction.commit();
    }
    ClientDataset& header = ws_.CDS_MITSUMORI;
    ClientDataset& lines = ws_.CDS_MITSUMORI_SUB;
    const HeaderFields& h = ws_.headerFields();
    if (mode == OpenMode::New) {
        header.edit();
        // This clears the placeholder name; a copy then overwrites it with the source's prefixed
        // name.
        header.setValue(h.KOJI_NAME, QVariant());
        header.post();
        if (copy)
            copyEstimate(sourceId);
    }
    // An empty status is taken as a header that was never filled, so a copy keeps the source's
    // cover unless the source's status is empty.
    if (header.value(h.JYOKYO_FLG).toString().isEmpty())
        fillCoverDefaults();
    if (header.value(h.TAX_KUBUN).toString().isEmpty()) {
        header.edit();
        // This edit, and the one `fillCoverDefaults` leaves open, are both posted by the next
        // line.
        header.setValue(h.TAX_KUBUN, ws_.companyValue(QStringLiteral("TAX_KUBUN")));
    }
    postIfEditing(header);
    // An estimate with no lines gets one empty line, with `PageKubun` set before the append.
    if (lines.rowCount() == 0) {
        ws_.PageKubun = kubun::kBreakdown;
        lines.append();
        postIfEditing(lines);
    }
    // The tree is built only after every dataset change above. Automatic posting is switched on
    // last.
    ws_.buildTree();
    ws_.AutoPostFlg = true;
}

// Leaves the header in edit; the caller posts it.
void MitsumoriRecords::fillCoverDefaults()
{
    ClientDataset& header = ws_.CDS_MITSUMORI;
    const HeaderFields& h = ws_.headerFields();
    header.edit();
    // The estimate date is today at midnight.
    header.setValue(h.M_DATE, QDateTime(QDate::currentDate(), QTime(0, 0)));
    header.setValue(h.M_TITLE, QStringLiteral("御　見　積　書"));
    header.setValue(h.JYOKYO_FLG, QStringLiteral("見積"));
    for (const char* column : {"YUKOKIGEN", "NONYU_BASYO", "NONYU_KIJITSU", "PAY_JOKEN", "M_BIKOU1", "M_BIKOU2",
                               "M_BIKOU3", "M_BIKOU4", "M_BIKOU5", "M_BIKOU6", "TAX_RITSU"}) {
        const QString name = QLatin1String(column);
        // Each of these header columns takes the company column with the same name.
        header.setValue(name, ws_.companyValue(name));
    }
}

void MitsumoriRecords::copyEstimate(const QString& sourceId)
{
    ClientDataset& header = ws_.CDS_MITSUMORI;
    ClientDataset& lines = ws_.CDS_MITSUMORI_SUB;
    const HeaderFields& h = ws_.headerFields();
    const LineFields& f = ws_.lineFields();
    const QString newId = ws_.mId();

    std::vector<QVariantList> sourceLines;
    std::vector<std::pair<int, int>> lineColumns;
    {
        Transaction transaction(connection_);
        Statement source(transaction, QStringLiteral("SELECT * FROM T_MITSUMORI WHERE M_ID = ?"));
        // A source id that is not found throws before the header is touched.
        source.open({sourceId});
        if (!source.fetch())
            throw Error(QStringLiteral("コピー元の見積データ（%1）が見つかりません。").arg(sourceId));
        header.edit();
        const QStringList kept{QStringLiteral("M_ID"), QStringLiteral("INSERT_DATE"), QStringLiteral("UPDATE_DATE"),
                               QStringLiteral("M_NO")};
        // The id, creation and update dates and the number stay those of the new estimate.
        for (const auto& [field, column] : matchColumns(header, source, kept))
            header.setValue(field, source.value(column));
        header.setValue(h.KOJI_NAME, kCopyPrefix + header.value(h.KOJI_NAME).toString());
        header.post();
        source.close();

        // The source lines are buffered here, so the appends below run after this transaction has
        // committed.
        Statement sourceRows(transaction, QStringLiteral("SELECT * FROM T_MITSUMORI_SUB WHERE M_ID = ?"
                                                         " ORDER BY NODE_LEVEL, M_SUB_ID"));
        // The two ids are skipped because each copy gets the new M_ID and a new M_SUB_ID.
        lineColumns = matchColumns(lines, sourceRows, {QStringLiteral("M_ID"), QStringLiteral("M_SUB_ID")});
        sourceRows.open({sourceId});
        while (sourceRows.fetch()) {
            QVariantList& values = sourceLines.emplace_back();
            values.reserve(qsizetype(lineColumns.size()));
            for (const auto& pair : lineColumns)
                values << sourceRows.value(pair.second);
        }
        transaction.commit();
    }

    // New row ids in source order keep every level in its order.
    const QStringList subIds = ids_.newMSubIds(int(sourceLines.size()));
    HooksPaused paused(lines);
    for (size_t i = 0; i < sourceLines.size(); ++i) {
        lines.append();
        lines.setValue(f.M_ID, newId);
        lines.setValue(f.M_SUB_ID, subIds.at(qsizetype(i)));
        // These defaults are set before the copied columns, so a source column with the same name
        // overrides them.
        lines.setValue(f.PAGE_KUBUN, ws_.newLinePageKind());
        lines.setValue(f.CHILD_COUNT, integerValue(0));
        for (size_t c = 0; c < lineColumns.size(); ++c)
            lines.setValue(lineColumns[c].first, sourceLines[i].at(qsizetype(c)));
        lines.post();
    }
}

CommitResult MitsumoriRecords::MITSUMORI_COMMIT()
{
    ClientDataset& header = ws_.CDS_MITSUMORI;
    ClientDataset& lines = ws_.CDS_MITSUMORI_SUB;
    CommitResult result;
    try {
        // A line posted now may still change the header's totals.
        postIfEditing(lines);
        postIfEditing(header);
        Transaction transaction(connection_);
        // The lines are applied first, then the header; the first failure rolls back both.
        for (auto [dataset, target] : {std::pair{&lines, &kLinesTable}, std::pair{&header, &kHeaderTable}}) {
            const ApplyResult applied = dataset->applyUpdates(transaction, *target);
            if (!applied.ok()) {
                transaction.rollback();
                // A conflict reported by apply carries no server text, so the generic message
                // stands alone.
                if (applied.conflict)
                    result.message = lostToAnotherClient(QString());
                else if (isConcurrencyConflict(applied.code))
                    result.message = lostToAnotherClient(applied.message);
                else
                    result.message = applied.message;
                return result;
            }
        }
        transaction.commit();
    } catch (const Error& e) {
        // Errors thrown by the posts or the transaction end the save here.
        result.message = isConcurrencyConflict(e.code()) ? lostToAnotherClient(e.message()) : e.message();
        return result;
    }
    // The change logs are merged only after a successful commit; every failure returns earlier and
    // leaves them as they were.
    lines.mergeChangeLog();
    header.mergeChangeLog();
    result.ok = true;
    return result;
}

CommitResult MitsumoriRecords::MITSUMORI_DELETE(const QString& mId)
{
    CommitResult result;
    try {
        Transaction transaction(connection_);
        // Lines and header are deleted in one transaction. An id with no rows still counts as
        // success.
        Statement(transaction, QStringLiteral("DELETE FROM T_MITSUMORI_SUB WHERE M_ID = ?")).execute({mId});
        Statement(transaction, QStringLiteral("DELETE FROM T_MITSUMORI WHERE M_ID = ?")).execute({mId});
        transaction.commit();
        result.ok = true;
    } catch (const Error& e) {
        result.message = e.message();
    }
    return result;
}

bool MitsumoriRecords::exists(const QString& mId)
{
    // Errors are not caught here; they reach the caller.
    Transaction transaction(connection_);
    const QVariant found
        = queryValue(transaction, QStringLiteral("SELECT COUNT(*) FROM T_MITSUMORI WHERE M_ID = ?"), {mId});
    transaction.commit();
    return found.toLongLong() > 0;
}

}  // namespace molvik
