/*
 * Runs the employee list and the vendor list as one window class over GyosyaList, with GyosyaKind
 * choosing the columns, actions, sorting and editor. The constructor creates the actions, sets up
 * the grid and menus for the chosen kind, and connects kind-specific handlers. The
 * MasterListWindow overrides pass loading, locating, deleting and lookup refresh to vendors_ and
 * the shared helpers. Employees sort by querying again with sortField_ and sortDirection_; vendors
 * always load by code and re-sort the loaded rows. TF_syain and TF_gyosya only fix the kind.
 */
#include "masters/ui/tf_syain.h"

#include "db/dm_db_lookup.h"
#include "kit/csv_export.h"
#include "kit/ui/data_grid.h"
#include "kit/ui/grid_spreadsheet.h"
#include "masters/csv_import.h"
#include "masters/ui/list_columns.h"
#include "masters/ui/tf_gyosya_sub.h"
#include "report/lists/list_reports.h"
#include "report/lists/ui/list_print_command.h"
#include "report/lists/ui/list_workbook_command.h"

#include <QAction>
#include <QPainter>

namespace molvik {
namespace {

bool isEmployee(GyosyaKind kind)
{
    return kind == GyosyaKind::Employee;
}

}  // namespace

// Form name, title and list caption depend on the kind; the Excel shortcut is F9 for employees and
// F8 for vendors.
TF_gyosya_window::TF_gyosya_window(GyosyaKind kind, const MasterWindowContext& context, QWidget* parent)
    : MasterListWindow(context, isEmployee(kind) ? QStringLiteral("F_syain") : QStringLiteral("F_gyosya"),
                       isEmployee(kind) ? QStringLiteral("社員") : QStringLiteral("業者"),
                       isEmployee(kind) ? QStringLiteral("社員") : QStringLiteral("業者"), parent),
      A_EXCEL(disabledAction(this, QStringLiteral("Excel出力"),
                             isEmployee(kind) ? QStringLiteral("Excel [F9]") : QStringLiteral("Excel [F8]"),
                             isEmployee(kind) ? Qt::Key_F9 : Qt::Key_F8,
                             QStringLiteral("表示している一覧をExcelに書き出します。"))),
      A_PRINT(disabledAction(this, QStringLiteral("印刷"), QStringLiteral("印刷 ［F10］"), Qt::Key_F10,
                             QStringLiteral("社員一覧表を印刷します。"))),
      A_IMPORT(windowAction(this, QStringLiteral("インポート"), QString(), {},
                            QStringLiteral("CSVファイルからデータをインポートします。"))),
      vendors_(kind, context.connection)
{
    // Starting sort field for employee queries; vendor queries ignore it.
    sortField_ = QStringLiteral("GYOSYA_CD");
    if (isEmployee(kind)) {
        setUpWindow(vendors_.dataset(),
                    {listColumn("GYOSYA_CD", "コードNo", 80), listColumn("GYOSYA_NAME", "氏名", 120),
                     listColumn("TAISYOKU", "退職", 40, Qt::AlignHCenter), listColumn("TEL", "TEL", 90),
                     listColumn("FAX", "FAX", 90), listColumn("ADDRESS", "住所", 300),
                     listColumn("GYOSYA_BIKOU", "備考", 300)},
                    QStringLiteral("GYOSYA_BIKOU"), {A_INSERT, A_LOAD, A_DELETE, A_EXCEL, A_PRINT, A_CLOSE},
                    {A_INSERT, A_LOAD, A_DELETE, nullptr, A_EXCEL, A_PRINT, nullptr, A_CSV_OUT, A_IMPORT, nullptr,
                     A_CLOSE},
                    QStringLiteral("社員(&A)"), QStringLiteral("ダブルクリックで選択している社員を編集します。"));
        connect(A_IMPORT, &QAction::triggered, this, [this] { importCsv(ImportKind::Employees); });
        connect(A_EXCEL, &QAction::triggered, this,
                [this] { runListWorkbook(masters().window, this, ListKind::Employees, vendors_.dataset()); });
        connect(A_PRINT, &QAction::triggered, this,
                [this] { runListPrint(masters().window, this, ListKind::Employees, vendors_.dataset()); });
        // Only a non-empty 退職 cell is red; every other cell gets an invalid QColor.
        grid()->rowDelegate().textColor = [this](const QModelIndex& index) {
            return grid()->fieldOf(index.column()) == QLatin1String("TAISYOKU") && !index.data().toString().isEmpty()
                       ? QColor(Qt::red)
                       : QColor();
        };
    } else {
        // Vendors still get the action, but disabled and absent from both action lists.
        A_IMPORT->setEnabled(false);   // vendors have no import
        A_CSV_OUT->setText(QStringLiteral("テキストファイル出力"));
        A_CSV_OUT->setIconText(A_CSV_OUT->text());
        setUpWindow(vendors_.dataset(),
                    {listColumn("LIST_FLG", "表示", 40, Qt::AlignHCenter), listColumn("GYOSYA_CD", "No", 60),
                     listColumn("GYOSYA_NAME_S", "業者名", 160), listColumn("TEL", "TEL", 90),
                     listColumn("FAX", "FAX", 90), listColumn("ADDRESS", "住所", 300),
                     listColumn("GYOSYA_BIKOU", "備考", 300)},
                    QStringLiteral("GYOSYA_BIKOU"), {A_INSERT, A_LOAD, A_DELETE, A_EXCEL, A_CLOSE},
                    {A_INSERT, A_LOAD, A_DELETE, nullptr, A_EXCEL, A_CSV_OUT, nullptr, A_CLOSE},
                    QStringLiteral("業者(&A)"), QStringLiteral("ダブルクリックで選択している行を編集します。"));
        // Returning false from paintListed leaves the cell to the delegate's normal painting.
        grid()->rowDelegate().paintContent = [this](QPainter& painter, const QRect& rect, const QModelIndex& index) {
            return paintListed(painter, rect, index);
        };
        // The vendor list's workbook is the grid as shown.
        connect(A_EXCEL, &QAction::triggered, this,
                [this] { openGridInSpreadsheet(*grid(), QStringLiteral("業者"), masters().window.prompter); });
    }
}

TF_gyosya_window::~TF_gyosya_window() = default;

QString TF_gyosya_window::currentId() const
{
    return vendors_.currentId();
}

void TF_gyosya_window::query(const QString& tab)
{
    // Vendors always load by GYOSYA_CD with no direction, because their header sort happens in
    // memory in sortBy.
    vendors_.load(isEmployee(kind()) ? sortField_ : QStringLiteral("GYOSYA_CD"),
                  isEmployee(kind()) ? sortDirection_ : QString(), tab);
    A_EXCEL->setEnabled(true);
    // Printing is enabled for employees only; Excel becomes available for both kinds after the
    // first load.
    A_PRINT->setEnabled(isEmployee(kind()));
}

bool TF_gyosya_window::moveToId(const QString& id)
{
    return vendors_.moveToId(id);
}

QString TF_gyosya_window::sortColumnFor(const QString& field) const
{
    return GyosyaList::sortColumnFor(field);
}

void TF_gyosya_window::sortBy(const QString& field, const QString& direction)
{
    // Employee sorts go through the base window, which queries again.
    if (isEmployee(kind())) {
        MasterListWindow::sortBy(field, direction);
        return;
    }
    // The current id is taken before the in-memory sort and located afterwards, so the same vendor
    // stays selected.
    const QString id = currentId();
    vendors_.sortLoaded(field);
    vendors_.moveToId(id);
}

bool TF_gyosya_window::startsAtFirstRow(bool hadCurrentRow) const
{
    // False for vendors in every case, and false for employees that had no current row.
    return isEmployee(kind()) && hadCurrentRow;
}

QString TF_gyosya_window::runEditor(const QString& id, EditMode mode)
{
    if (isEmployee(kind())) {
        TF_syain_sub dialog(masters().window, masters().connection, masters().zip, id, mode, this);
        dialog.exec();
        // An empty id means nothing was saved; the caller reads it that way.
        return dialog.saved() ? dialog.savedId() : QString();
    }
    TF_gyosya_sub dialog(masters().window, masters().connection, masters().zip, id, mode, this);
    dialog.exec();
    return dialog.saved() ? dialog.savedId() : QString();
}

bool TF_gyosya_window::deleteCurrent()
{
    return confirmAndDeleteGyosya(kind(), masters().window, masters().connection, currentId());
}

void TF_gyosya_window::refreshLookup()
{
    TDM_db_lookup& lookup = masters().lookup;
    // Only the lookup dataset of this window's kind is re-read.
    lookup.refresh(masters().connection, isEmployee(kind()) ? lookup.CDS_T_SYAIN : lookup.CDS_T_GYOSYA);
}

void TF_gyosya_window::writeCsv(const QString& path)
{
    if (isEmployee(kind()))
        CSV_EXPORT3(path, vendors_.dataset(), GyosyaList::employeeExportFields());
    else
        CSV_EXPORT(path, vendors_.dataset(), grid()->columnLayout());
}

// A navy check mark, two pixels wide, for a vendor offered in the pick list.
bool TF_gyosya_window::paintListed(QPainter& painter, const QRect& rect, const QModelIndex& index) const
{
    if (grid()->fieldOf(index.column()) != QLatin1String("LIST_FLG"))
        return false;
    // Only the text ● gets a mark; any other value in the column paints nothing, since the
    // function still returns true.
    if (index.data().toString() == QStringLiteral("●")) {
        const int c = rect.center().x();
        const int t = rect.top();
        painter.setPen(QPen(QColor(0, 0, 128), 2));
        // For a centre x of 20 and a top of 0 the points are (15,9), (18,12) and (25,5): a short
        // stroke down and a long stroke up.
        painter.drawPolyline(QPolygon({QPoint(c - 5, t + 9), QPoint(c - 2, t + 12), QPoint(c + 5, t + 5)}));
    }
    return true;
}

}  // namespace molvik
