/*
 * The customer master window: a MasterListWindow over a CustomerList dataset. It adds Excel
 * export, list printing, address-label printing and CSV import to the inherited actions. The three
 * output actions start disabled and query enables them once a load has run. Editing goes through
 * TF_custmor_sub, and deleting goes through deleteRecord after a confirmation.
 */
#include "masters/ui/tf_custmor.h"

#include "common/error.h"
#include "common/prompter.h"
#include "db/dm_db_lookup.h"
#include "kit/csv_export.h"
#include "masters/csv_import.h"
#include "masters/ui/list_columns.h"
#include "masters/ui/tf_custmor_sub.h"
#include "report/lists/list_reports.h"
#include "report/lists/ui/list_print_command.h"
#include "report/lists/ui/list_workbook_command.h"

#include <QAction>

namespace molvik {

const QString TF_custmor::kForm = QStringLiteral("F_custmor");

// Excel, list and label actions are built disabled, so none can run against a dataset that has not
// been loaded yet.
TF_custmor::TF_custmor(const MasterWindowContext& context, QWidget* parent)
    : MasterListWindow(context, kForm, QStringLiteral("顧客"), QStringLiteral("顧客"), parent),
      A_EXCEL(disabledAction(this, QStringLiteral("Excel出力"), QStringLiteral("Excel [F9]"), Qt::Key_F9,
                             QStringLiteral("表示している一覧をExcelに書き出します。"))),
      A_P_ICHIRAN(disabledAction(this, QStringLiteral("一覧表"), QStringLiteral("一覧 ［F10］"), Qt::Key_F10,
                                 QStringLiteral("顧客一覧表を印刷します。"))),
      A_P_LABEL(disabledAction(this, QStringLiteral("宛名ラベル"), QStringLiteral("ラベル ［F11］"), Qt::Key_F11,
                               QStringLiteral("宛名ラベルを印刷します。"))),
      A_IMPORT(windowAction(this, QStringLiteral("インポート"), QString(), {},
                            QStringLiteral("CSVファイルからデータをインポートします。"))),
      customers_(context.connection)
{
    // Set before setUpWindow, so the first load sorts by customer code.
    sortField_ = QStringLiteral("CUST_CD");
    setUpWindow(customers_.dataset(),
                {listColumn("CUST_CD", "コードNo", 80), listColumn("CUST_NAME", "顧客名", 160),
                 listColumn("TEL", "TEL", 90, Qt::AlignHCenter), listColumn("FAX", "FAX", 90, Qt::AlignHCenter),
                 listColumn("ADDRESS", "住所", 300), listColumn("CUST_BIKOU", "備考", 300)},
                QStringLiteral("CUST_BIKOU"),
                {A_INSERT, A_LOAD, A_DELETE, A_EXCEL, A_P_ICHIRAN, A_P_LABEL, A_CLOSE},
                {A_INSERT, A_LOAD, A_DELETE, nullptr, A_EXCEL, A_P_ICHIRAN, A_P_LABEL, nullptr, A_CSV_OUT, A_IMPORT,
                 nullptr, A_CLOSE},
                QStringLiteral("顧客(&A)"), QStringLiteral("ダブルクリックで選択している顧客を編集します。"));
    connect(A_IMPORT, &QAction::triggered, this, [this] { importCsv(ImportKind::Customers); });
    connect(A_EXCEL, &QAction::triggered, this,
            [this] { runListWorkbook(masters().window, this, ListKind::Customers, customers_.dataset()); });
    connect(A_P_ICHIRAN, &QAction::triggered, this,
            [this] { runListPrint(masters().window, this, ListKind::Customers, customers_.dataset()); });
    // The lambda reads execLabelDialog through this when triggered. The runner assigned below, or
    // any later replacement, is the one used.
    connect(A_P_LABEL, &QAction::triggered, this, [this] {
        runCustomerLabels(masters().window, masters().connection, this, customers_.dataset(), execLabelDialog);
    });
    execLabelDialog = [](QDialog& dialog) { return dialog.exec(); };
}

// The list dataset goes before the frame's grid: reading it is over by then.
TF_custmor::~TF_custmor() = default;

QString TF_custmor::currentId() const
{
    return customers_.currentId();
}

void TF_custmor::query(const QString& tab)
{
    // Loads with the current sort field, direction and tab, then enables the output actions.
    customers_.load(sortField_, sortDirection_, tab);
    for (QAction* action : {A_EXCEL, A_P_ICHIRAN, A_P_LABEL})
        action->setEnabled(true);
}

bool TF_custmor::moveToId(const QString& id)
{
    return customers_.moveToId(id);
}

QString TF_custmor::sortColumnFor(const QString& field) const
{
    return CustomerList::sortColumnFor(field);
}

QString TF_custmor::runEditor(const QString& id, EditMode mode)
{
    TF_custmor_sub dialog(masters().window, masters().connection, masters().zip, id, mode, this);
    dialog.exec();
    // An unsaved dialog returns an empty id.
    return dialog.saved() ? dialog.savedId() : QString();
}

bool TF_custmor::deleteCurrent()
{
    // The id is taken before the prompt so the row asked about is the row deleted.
    const QString id = currentId();
    if (!masters().window.prompter.confirm(QStringLiteral("選択している顧客を削除してよろしいですか？")))
        return false;
    try {
        molvik::deleteRecord(masters().connection, customerTable(), id);
        return true;
    } catch (const Error&) {
        masters().window.prompter.message(MessageKind::Error, QStringLiteral("顧客削除に失敗しました。"));
        return false;
    }
}

void TF_custmor::refreshLookup()
{
    // Re-reads the shared customer lookup so other windows see the change.
    masters().lookup.refresh(masters().connection, masters().lookup.CDS_T_CUSTMOR);
}

void TF_custmor::writeCsv(const QString& path)
{
    // Writes the rows currently loaded, using the export fields chosen by CustomerList.
    CSV_EXPORT3(path, customers_.dataset(), CustomerList::exportFields());
}

}  // namespace molvik
