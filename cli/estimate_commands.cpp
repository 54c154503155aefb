/*
 * Runs the estimate subcommands of the command line. subcommandFor looks the first argument up in
 * a static table and checks the rest either by a fixed count or by that subcommand's own parser;
 * runEstimateCommand then builds an EstimateCommands over the session and calls the matching
 * entry. Each EstimateCommands method opens, changes and saves an estimate through one
 * MitsumoriModule, printing tab-separated lines to out and warnings to err. Commands that create
 * an estimate first reserve a placeholder record and delete it again when their work throws Error.
 * Wrong usage returns 2 before any EstimateCommands is built; failures surface as thrown Error.
 */
#include "cli/estimate_commands.h"

#include "app/session.h"
#include "common/error.h"
#include "estimate/model/computed_values.h"
#include "estimate/model/line_kind.h"
#include "estimate/model/mitsumori_list.h"
#include "estimate/model/mitsumori_module.h"
#include "estimate/model/text_file_values.h"
#include "output/estimate_pages.h"
#include "output/estimate_workbook.h"
#include "register/estimate_search.h"

#include <QTextStream>
#include <QThread>

#include <functional>
#include <map>
#include <optional>

namespace molvik {
namespace {

// A value as one cell of a tab-separated line.
QString cell(const QVariant& value)
{
    QString text = fileValueText(value);
    // Tabs, carriage returns and line feeds become spaces, so one value stays one column of one
    // output line; for example a name holding "A", a tab and "B" prints as "A B".
    for (const QChar c : {QChar(u'\t'), QChar(u'\r'), QChar(u'\n')})
        text.replace(c, QLatin1Char(' '));
    return text;
}

// Label printed in the KIND column of show: ordinary lines, headings and expense lines without a
// range get fixed words, and the other kinds reuse the kubun constants.
QString kindText(LineKind kind)
{
    switch (kind) {
    case LineKind::Ordinary:
        return QStringLiteral("明細");
    case LineKind::Heading:
        return QStringLiteral("見出し");
    case LineKind::Subtotal:
        return kubun::kSubtotal;
    case LineKind::Total:
        return kubun::kTotal;
    case LineKind::ExpenseSubtotalRange:
        return kubun::kExpenseSubtotalRange;
    case LineKind::ExpenseLevelRange:
        return kubun::kExpenseLevelRange;
    case LineKind::ExpenseWithoutRange:
        return QStringLiteral("経費");
    }
    // Reached only for a value outside the listed enumerators; the KIND column is then left empty.
    return {};
}

// Error for an M_ID with no estimate record, thrown by copy and remove before they change
// anything.
Error notFound(const QString& mId)
{
    return Error(QStringLiteral("見積データ（%1）が見つかりません。").arg(mId));
}

// Header fields that show prints, one name-tab-value line each, in this order.
const QStringList kShownTotals = {
    QStringLiteral("M_ID"),     QStringLiteral("M_NO"),        QStringLiteral("KOJI_NAME"),
    QStringLiteral("CUST_NAME"), QStringLiteral("TAX_RITSU"),  QStringLiteral("TAX_KUBUN"),
    QStringLiteral("M_SYOKEI"), QStringLiteral("M_BE_NEBIKI"), QStringLiteral("M_KEI"),
    QStringLiteral("M_TAX"),    QStringLiteral("M_AF_NEBIKI"), QStringLiteral("M_KEI_KOMI"),
    QStringLiteral("NET_KEI1"), QStringLiteral("NET_TAX1"),    QStringLiteral("NET_KEI_KOMI1"),
};
// Line columns that show prints after NODE_LEVEL and KIND, in this order; they also form the
// header line of its line table.
const QStringList kShownLineColumns = {
    QStringLiteral("KOMOKU_NO"), QStringLiteral("KOMOKU_NAME"), QStringLiteral("SHIYO"),
    QStringLiteral("M_SU"),      QStringLiteral("TANI"),        QStringLiteral("M_TANKA"),
    QStringLiteral("M_KEI"),     QStringLiteral("NET_SU1"),     QStringLiteral("NET_TANKA1"),
    QStringLiteral("NET_KEI1"),  QStringLiteral("M_SU_SYOKEI"), QStringLiteral("M_SYOKEI"),
    QStringLiteral("NET_SYOKEI1"), QStringLiteral("KEIHI_RITSU"),
};
// Columns that both list and search print, so the two commands give identical lines for the same
// estimate.
const QStringList kListColumns = {QStringLiteral("M_ID"),     QStringLiteral("M_NO"),   QStringLiteral("KOJI_NAME"),
                                  QStringLiteral("CUST_NAME"), QStringLiteral("M_DATE"), QStringLiteral("M_KEI"),
                                  QStringLiteral("M_KEI_KOMI")};

// Each subcommand does what the windows do with the same operations: open
// as the editor opens, change, and save in one transaction.
class EstimateCommands {
public:
    // module_ works on the session's estimate connection with its lookup data; a new
    // EstimateCommands is built for each subcommand call.
    EstimateCommands(Session& session, QTextStream& out, QTextStream& err)
        : session_(session), module_(session.DM_db_m.SQLC_DB, session.DM_db_lookup), out_(out), err_(err)
    {
    }

    int list()
    {
        // The register query, sorted by the SortOrder setting, is read in its own transaction,
        // which is committed after the last row.
        Transaction transaction(session_.DM_db_m.SQLC_DB);
        Statement rows(transaction, mitsumoriListSql(mitsumoriListSortClause(session_.settings().SortOrder)));
        rows.open();
        while (rows.fetch()) {
            QStringList cells;
            for (const QString& column : kListColumns)
                cells << cell(rows.value(column));
            // Each row becomes one output line with its values joined by tabs.
            out_ << cells.join(QLatin1Char('\t')) << '\n';
        }
        transaction.commit();
        return 0;
    }

    // estimate search: the register's filtered load, printed as the list is.
    static std::optional<EstimateSearchConditions> searchArguments(const QStringList& args)
    {
        // The OP before the colon maps to its index here: contains 0, is 1, not 2.
        static const QStringList ops = {QStringLiteral("contains"), QStringLiteral("is"), QStringLiteral("not")};
        EstimateSearchConditions c;
        const std::map<QString, SearchTextRow*> rows = {
            {QStringLiteral("--m-no"), &c.M_NO},       {QStringLiteral("--cust"), &c.CUST_NAME},
            {QStringLiteral("--saki"), &c.M_SAKI},     {QStringLiteral("--koji"), &c.KOJI_NAME},
            {QStringLiteral("--tanto"), &c.TANTO},     {QStringLiteral("--memo"), &c.M_BIKOU},
            {QStringLiteral("--item"), &c.KOMOKU_NAME}, {QStringLiteral("--shiyo"), &c.SHIYO},
            {QStringLiteral("--remark"), &c.TEKIYO},
        };
        // Arguments come as option-value pairs; an odd count ends in an option without a value and
        // is refused.
        for (int i = 0; i < args.size(); i += 2) {
            if (i + 1 >= args.size())
                return std::nullopt;
            const QString& value = args.at(i + 1);
            // Only the first --date is taken here; a second one falls through to the table lookup,
            // finds no row and is refused. The value splits at the first "..", so "X..Y" gives
            // start X and end Y, and either side may be empty.
            if (args.at(i) == QLatin1String("--date") && !c.dateUsed) {
                const qsizetype dots = value.indexOf(QLatin1String(".."));
                if (dots < 0)
                    return std::nullopt;
                c.dateUsed = true;
                c.startDate = value.left(dots);
                c.endDate = value.mid(dots + 2);
                continue;
            }
            const auto row = rows.find(args.at(i));
            const qsizetype colon = value.indexOf(QLatin1Char(':'));
            // Unknown options, an option given twice and a value without a colon all make the
            // arguments invalid.
            if (row == rows.end() || row->second->used || colon < 0)
                return std::nullopt;
            int op = int(ops.indexOf(value.left(colon)));
            // After the shift, is becomes 0, not becomes 1 and contains becomes -1, which the next
            // test refuses; an unknown OP is already -1 for every option.
            if (row->second == &c.TANTO)
                op -= 1;   // である, でない only
            if (op < 0)
                return std::nullopt;
            *row->second = {true, value.mid(colon + 1), op};
        }
        // With no arguments every condition stays unused.
        return c;
    }

    int search(const QStringList& args)
    {
        // The dereference relies on subcommandFor having run searchArguments on these same
        // arguments through the table's accepts check.
        EstimateSearchConditions conditions = *searchArguments(args);
        // The TANTO text is an employee code; the search is given the id that employeeIdOfCode
        // finds for it in the employee table.
        if (conditions.TANTO.used)
            conditions.tantoId = employeeIdOfCode(session_.DM_db_lookup.CDS_T_SYAIN, conditions.TANTO.text).toString();
        const EstimateSearch search(conditions, mitsumoriListSortClause(session_.settings().SortOrder));
        ClientDataset rows;
        search.load(session_.DM_db_m.SQLC_DB, rows);
        // Field indices are looked up once, and every row is then printed by index.
        std::vector<int> fields;
        for (const QString& column : kListColumns)
            fields.push_back(rows.field(column));
        for (int row = 0; row < rows.rowCount(); ++row) {
            QStringList cells;
            for (const int field : fields)
                cells << cell(rows.valueAt(row, field));
            out_ << cells.join(QLatin1Char('\t')) << '\n';
        }
        return 0;
    }

    int show(const QString& mId)
    {
        // Opens in modify mode as the editor does; show itself never saves.
        open(mId);
        const MitsumoriWorkingSet& ws = module_.workingSet;
        for (const QString& column : kShownTotals)
            out_ << column << '\t' << cell(ws.CDS_MITSUMORI.value(column)) << '\n';
        // A blank line separates the header block from the line table, whose header line is
        // NODE_LEVEL, KIND and the shown line columns.
        out_ << '\n'
             << QStringList{QStringLiteral("NODE_LEVEL"), QStringLiteral("KIND")}.join(QLatin1Char('\t')) << '\t'
             << kShownLineColumns.join(QLatin1Char('\t')) << '\n';
        std::vector<int> fields;
        for (const QString& column : kShownLineColumns)
            fields.push_back(ws.CDS_MITSUMORI_SUB.field(column));
        // Lines print in tree order; each node's row in the line dataset comes from the working
        // set, and its kind is derived from KUBUN_FLG, KEIHI_RITSU and its child count.
        for (MitsumoriNode* node : ws.tree.inTreeOrder()) {
            const TMitsumoriTreeData& line = node->data();
            const RowId row = ws.rowOf(node);
            QStringList cells{QString::number(node->level()),
                              kindText(lineKind(line.KUBUN_FLG, line.KEIHI_RITSU, node->childCount()))};
            for (const int field : fields)
                cells << cell(ws.CDS_MITSUMORI_SUB.valueOf(row, field));
            out_ << cells.join(QLatin1Char('\t')) << '\n';
        }
        return 0;
    }

    int importFile(const QString& path)
    {
        // The placeholder is reserved before anything is opened, and its id is the one printed at
        // the end.
        const QString id = newEstimate();
        TextImportResult result;
        // Open, import and save run as one unit: an Error from any of them deletes the placeholder
        // and is rethrown, so no half-made estimate is left behind.
        removedOnFailure(id, [&] {
            module_.records.open(id, OpenMode::New);
            result = module_.textFile.importFrom(path);
            save();
        });
        // The tax-rate warning goes to err, and only after a successful save, so out carries the
        // new M_ID alone.
        if (!result.taxRateWarning.isEmpty())
            err_ << result.taxRateWarning << '\n';
        out_ << id << '\n';
        return 0;
    }

    int exportFile(const QString& mId, const QString& path)
    {
        // Export works on the opened estimate; nothing is written back.
        open(mId);
        module_.textFile.exportTo(path);
        return 0;
    }

    int recalc(const QString& mId)
    {
        // Recalculation runs on the opened working set and is saved before the totals are printed,
        // so the printed figures are the ones just saved.
        open(mId);
        module_.calc.recalculateAll();
        save();
        const ClientDataset& header = module_.workingSet.CDS_MITSUMORI;
        for (const char* column : {"M_KEI", "M_TAX", "M_KEI_KOMI", "NET_KEI1"})
            out_ << column << '\t' << cell(header.value(QLatin1String(column))) << '\n';
        return 0;
    }

    int copy(const QString& sourceId)
    {
        // The source is checked first, so a missing one throws before a placeholder is reserved.
        if (!module_.records.exists(sourceId))
            throw notFound(sourceId);
        const QString id = newEstimate();
        removedOnFailure(id, [&] {
            // The new id is opened in new mode with the source id passed along, then saved; an
            // Error deletes the placeholder, as in import.
            module_.records.open(id, OpenMode::New, true, sourceId);
            save();
        });
        out_ << id << '\n';
        return 0;
    }

    int remove(const QString& mId)
    {
        // Checked first, so a missing M_ID reports notFound rather than a delete result.
        if (!module_.records.exists(mId))
            throw notFound(mId);
        // A failed delete reports the database message below the fixed text.
        const CommitResult deleted = module_.records.MITSUMORI_DELETE(mId);
        if (!deleted.ok)
            throw Error(QStringLiteral("削除に失敗しました。\n") + deleted.message);
        return 0;
    }

    // xlsx|pdf M_ID -o FILE [--format FORMAT_ID]
    struct XlsxArguments {
        QString mId;
        QString file;
        // Unset when --format is not given, and passed on unset to the writers.
        std::optional<int> formatId;
    };
    // Parses M_ID followed by -o FILE and an optional --format N, each at most once. For example
    // "12 -o a.xlsx --format 24" gives M_ID 12, file a.xlsx and format 24, while "12 --format x -o
    // a.xlsx" fails because x is not a number.
    static std::optional<XlsxArguments> xlsxArguments(const QStringList& args)
    {
        XlsxArguments parsed;
        // A first word starting with "--" is an option where the M_ID should be, and is refused.
        if (args.isEmpty() || args.front().startsWith(QLatin1String("--")))
            return std::nullopt;
        parsed.mId = args.front();
        for (int i = 1; i < args.size(); i += 2) {
            if (i + 1 >= args.size())
                return std::nullopt;
            // number stays true for -o, so only a --format value that toInt rejects ends parsing
            // at the test below.
            bool number = true;
            if (args.at(i) == QLatin1String("-o") && parsed.file.isEmpty())
                parsed.file = args.at(i + 1);
            else if (args.at(i) == QLatin1String("--format") && !parsed.formatId)
                parsed.formatId = args.at(i + 1).toInt(&number);
            else
                return std::nullopt;
            if (!number)
                return std::nullopt;
        }
        // -o is required; --format is not.
        if (parsed.file.isEmpty())
            return std::nullopt;
        return parsed;
    }

    int xlsx(const QStringList& args)
    {
        // The dereference relies on subcommandFor having checked these same arguments with
        // xlsxArguments.
        const XlsxArguments a = *xlsxArguments(args);
        // The link colour comes from the settings; pdf takes none.
        writeEstimateWorkbook(module_, session_.DM_db_lookup, a.mId, a.file, a.formatId, session_.settings().LINK_COLOR);
        return 0;
    }

    int pdf(const QStringList& args)
    {
        const XlsxArguments a = *xlsxArguments(args);
        writeEstimatePdf(module_, session_.DM_db_lookup, a.mId, a.file, a.formatId);
        return 0;
    }

private:
    // Every existing estimate is opened in modify mode, the mode the editor uses for changes.
    void open(const QString& mId) { module_.records.open(mId, OpenMode::Modify); }

    void save()
    {
        // A failed commit throws with the database message; this ends the command and, inside
        // removedOnFailure, deletes the placeholder.
        const CommitResult saved = module_.records.MITSUMORI_COMMIT();
        if (!saved.ok)
            throw Error(QStringLiteral("登録エラーが発生しました。\n") + saved.message);
    }

    // A new placeholder record, asked for a second time after a pause as the
    // register does.
    QString newEstimate()
    {
        // INSERT_T_MITSUMORI returns kNoId when it cannot reserve a record; one retry follows
        // after a one-second pause, and a second kNoId fails the command.
        QString id = module_.records.INSERT_T_MITSUMORI();
        if (id == MitsumoriRecords::kNoId) {
            QThread::msleep(1000);
            id = module_.records.INSERT_T_MITSUMORI();
        }
        if (id == MitsumoriRecords::kNoId)
            throw Error(QStringLiteral("見積No取得に失敗しました。再度実行してください。"));
        return id;
    }

    // A new estimate that was never saved leaves no placeholder behind, as
    // when the editor is cancelled.
    void removedOnFailure(const QString& id, const std::function<void()>& work)
    {
        // Only Error is caught; any other exception leaves the placeholder in place.
        try {
            work();
        } catch (const Error&) {
            // The result of deleting the placeholder is ignored, and the original Error is
            // rethrown unchanged.
            module_.records.MITSUMORI_DELETE(id);
            throw;
        }
    }

    Session& session_;
    MitsumoriModule module_;
    QTextStream& out_;
    QTextStream& err_;
};

// One row of the subcommand table; run receives the arguments after the subcommand name.
struct Subcommand {
    // The exact number of arguments after the name, checked only when accepts is null.
    int arguments;
    const char* usage;
    std::function<int(EstimateCommands&, const QStringList&)> run;
    // When set, it parses the arguments itself and the count is ignored, which is why search, xlsx
    // and pdf list 0.
    std::function<bool(const QStringList&)> accepts = nullptr;   // instead of a fixed count
};

const std::map<QString, Subcommand>& subcommands()
{
    // Built once, on first use. As a std::map keyed by name, it yields entries, and so usage
    // lines, in alphabetical order of subcommand name rather than in the order written here.
    static const std::map<QString, Subcommand> table = {
        {QStringLiteral("list"),
         {0, "estimate list                 M_ID, M_NO, KOJI_NAME, CUST_NAME, M_DATE, M_KEI, M_KEI_KOMI in register order",
          [](EstimateCommands& c, const QStringList&) { return c.list(); }}},
        {QStringLiteral("search"),
         {0, "estimate search [--m-no OP:TEXT] [--date FROM..TO] [--cust OP:TEXT] [--saki OP:TEXT] [--koji OP:TEXT]"
             " [--tanto is|not:CODE] [--memo OP:TEXT] [--item OP:TEXT] [--shiyo OP:TEXT] [--remark OP:TEXT]"
             "   OP = contains|is|not; the item, 仕様 (shiyo) and remark tests apply to one and the same line;"
             " prints what estimate list prints",
          [](EstimateCommands& c, const QStringList& a) { return c.search(a); },
          [](const QStringList& a) { return EstimateCommands::searchArguments(a).has_value(); }}},
        {QStringLiteral("show"),
         {1, "estimate show M_ID            header totals, then every line in tree order",
          [](EstimateCommands& c, const QStringList& a) { return c.show(a.at(0)); }}},
        {QStringLiteral("import"),
         {1, "estimate import FILE          a new estimate from an estimate text file; prints its M_ID",
          [](EstimateCommands& c, const QStringList& a) { return c.importFile(a.at(0)); }}},
        {QStringLiteral("export"),
         {2, "estimate export M_ID FILE     writes the estimate text file",
          [](EstimateCommands& c, const QStringList& a) { return c.exportFile(a.at(0), a.at(1)); }}},
        {QStringLiteral("recalc"),
         {1, "estimate recalc M_ID          recalculates and saves; prints M_KEI, M_TAX, M_KEI_KOMI, NET_KEI1",
          [](EstimateCommands& c, const QStringList& a) { return c.recalc(a.at(0)); }}},
        {QStringLiteral("copy"),
         {1, "estimate copy M_ID            a new estimate copied from M_ID; prints its M_ID",
          [](EstimateCommands& c, const QStringList& a) { return c.copy(a.at(0)); }}},
        {QStringLiteral("delete"),
         {1, "estimate delete M_ID          deletes the estimate with all its lines",
          [](EstimateCommands& c, const QStringList& a) { return c.remove(a.at(0)); }}},
        {QStringLiteral("xlsx"),
         {0, "estimate xlsx M_ID -o FILE [--format FORMAT_ID]   the Excel estimate (.xlsx, or .xls through LibreOffice); default: the selected format",
          [](EstimateCommands& c, const QStringList& a) { return c.xlsx(a); },
          [](const QStringList& a) { return EstimateCommands::xlsxArguments(a).has_value(); }}},
        {QStringLiteral("pdf"),
         {0, "estimate pdf M_ID -o FILE [--format FORMAT_ID]    the printed estimate as a PDF file; default: the selected format",
          [](EstimateCommands& c, const QStringList& a) { return c.pdf(a); },
          [](const QStringList& a) { return EstimateCommands::xlsxArguments(a).has_value(); }}},
    };
    return table;
}

const Subcommand* subcommandFor(const QStringList& args)
{
    if (args.isEmpty())
        return nullptr;
    const auto found = subcommands().find(args.front());
    if (found == subcommands().end())
        return nullptr;
    const Subcommand& subcommand = found->second;
    // For example "show 12" has one argument after the name and matches show's count of 1, while
    // "show" alone or "show 12 13" returns null; search, xlsx and pdf are judged by their parsers
    // instead.
    if (subcommand.accepts ? !subcommand.accepts(args.mid(1)) : args.size() - 1 != subcommand.arguments)
        return nullptr;
    return &found->second;
}

}  // namespace

// Lets the caller reject wrong usage before a session exists, using the same test that
// runEstimateCommand repeats.
bool isEstimateCommand(const QStringList& args)
{
    return subcommandFor(args) != nullptr;
}

int runEstimateCommand(Session& session, const QStringList& args, QTextStream& out, QTextStream& err)
{
    const Subcommand* subcommand = subcommandFor(args);
    // 2 is the wrong-usage status; neither EstimateCommands nor its module is created in that
    // case.
    if (!subcommand)
        return 2;
    EstimateCommands commands(session, out, err);
    // The subcommand's own return value becomes the exit status; thrown Errors pass to the caller.
    return subcommand->run(commands, args.mid(1));
}

QStringList estimateUsage()
{
    QStringList lines;
    // One line per table entry, converted from its UTF-8 usage text.
    for (const auto& [name, subcommand] : subcommands())
        lines << QString::fromUtf8(subcommand.usage);
    return lines;
}

}  // namespace molvik
