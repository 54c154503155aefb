#pragma once

#include "db/dataset.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace molvik {

class Connection;

// The thirteen output items of a format, as the T_FORMAT columns name them
// ("NO" gives NO_FLG, NO_COL1 and NO_COL2), with the captions the format
// editor shows.
struct FormatItem {
    const char* name;
    const char* caption;
};
extern const std::array<FormatItem, 13> kFormatItems;

// Messages of the format windows.
namespace format_text {
inline const QString templateMissingChoose = QStringLiteral(
    "テンプレートファイルが見つかりません。\r\nテンプレートファイルが存在しているか確認してください。");
inline const QString editorAlreadyOpen = QStringLiteral("すでに項目登録画面が開かれています。");
inline const QString deleteFailed = QStringLiteral("削除エラーが発生しました。");
inline const QString moveFailed = QStringLiteral("登録エラーが発生しました。");
inline const QString folderDialogTitle = QStringLiteral("テンプレートファイルの保存されているフォルダの選択");
inline const QString fileMissing = QStringLiteral("ファイルが見つかりません。");
inline const QString copyColumnsQuestion = QStringLiteral("表紙の列をすべて内訳の列に複写します。よろしいですか？");
QString deleteQuestion(const QString& formatName);
QString relocatedMessage(int count);
}  // namespace format_text

// The worksheet columns the column pickers offer (T_XLS_COL): the stored
// zero-based index and its letters, by index.
struct XlsColumn {
    int index;
    QString letters;
};
std::vector<XlsColumn> xlsColumns(Connection& connection);

// FORMAT_SELECT: makes `formatId` the one selected format (SELECT_FLG "○"),
// in one transaction of its own. False when the database refused; nothing
// has changed then.
bool FORMAT_SELECT(Connection& connection, int formatId);

// The formats as the format list shows them: every row of T_FORMAT by
// SORT_ID, then FORMAT_ID. Each change is written at once.
class FormatList {
public:
    explicit FormatList(Connection& connection);

    ClientDataset& dataset() { return dataset_; }

    // Reads the rows again and moves to the selected format (else the first).
    // Throws Error when the database refuses.
    void load();
    bool moveToFormat(int formatId);
    int currentFormatId() const;   // 0 when there is no row
    QString currentName() const;
    QString currentTemplatePath() const;   // XLS_PATH, trimmed

    enum class ChooseOutcome { Chosen, TemplateMissing, Failed };
    // 作成: selects the current format when its template exists, and reads
    // the rows again.
    ChooseOutcome chooseCurrent();

    enum class Direction { Up, Down };
    enum class MoveOutcome { Refused, Moved, Failed };
    // Exchanges the current format's SORT_ID with its neighbour's, writing
    // both together. Refused on the first (last) row; after a failure nothing
    // has changed. The moved format stays current.
    MoveOutcome move(Direction direction);

    // Deletes the current format. False when the database refused; the row
    // then stays.
    bool deleteCurrent();

    // 場所: points every format whose template file name exists in `folder`
    // at that file. Stops at the first row the database refuses (`failed`).
    // The format that was current stays current.
    struct Relocation {
        int updated = 0;
        bool failed = false;
    };
    Relocation relocateTemplates(const QString& folder);

private:
    static ApplyTarget applyTarget();

    Connection& connection_;
    ClientDataset dataset_;
};

// Which groups the output prints (HIDE_CHILD_PRINT_FLG).
enum class PrintedLevels { AllButHidden, All, HiddenOnly };

// The number-format fields of a format, each with its drop-down list.
enum class NumberFormatField { SuFormat, SuDecimalFormat, TankaFormat, TankaDecimalFormat };

// A rule of the format record that refuses saving: the warning and the field
// to put the focus on.
struct FormatRefusal {
    QString message;
    QString field;
};

// One format as the format editor edits it: the single-format dataset
// ("SELECT * FROM T_FORMAT WHERE FORMAT_ID = :FORMAT_ID").
class FormatRecord {
public:
    explicit FormatRecord(Connection& connection);

    ClientDataset& dataset() { return dataset_; }
    const ClientDataset& dataset() const { return dataset_; }

    // The row of `formatId`; no row for 0 (a new format). A row appended
    // afterwards takes the next FORMAT_ID from STR_GET_FORMAT_ID, and the
    // same value as its SORT_ID.
    void open(int formatId);
    // Defaults of a new format without a source. The record is being inserted.
    void presetNew();
    // A new format as a copy of `source`'s row `row`: every stored column but
    // FORMAT_ID and SORT_ID, the name prefixed with "（コピー） ". The record is
    // being inserted.
    void copyFrom(const ClientDataset& source, int row);

    // 複写: every cover column index becomes the matching sheet column index.
    // The record is being edited.
    void copyCoverColumnsToSheet();

    PrintedLevels printedLevels() const;

    // The first rule the record breaks, in the order the editor checks them.
    std::optional<FormatRefusal> refusal() const;

    // Saved by FORMAT_ID and the values read, so a row changed meanwhile by
    // another user is a conflict.
    static ApplyTarget applyTarget();

    // The predefined strings of a drop-down, then every other non-empty
    // value stored in that column.
    static QStringList numberFormatChoices(Connection& connection, NumberFormatField field);
    static QString columnName(NumberFormatField field);

private:
    Connection& connection_;
    ClientDataset dataset_;
};

}  // namespace molvik
