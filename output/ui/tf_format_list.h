#pragma once

#include "kit/ui/pick_list_frame.h"
#include "output/formats.h"

#include <functional>

class QAction;
class QPushButton;

namespace molvik {

class Connection;
enum class EditMode;

// "書式リスト": the formats by their place in the list, the selected one
// current. 作成 (or Enter) makes the current format the selected one and
// closes with it chosen; a format whose template is gone opens the editor
// instead. 新規, コピー and 編集 (or a double-click) open the editor, 削除
// asks first, 上へ移動 and 下へ移動 change the place, 場所 points every
// format at the same file names in another folder.
//
// Caller protocol: create it, exec(), and when chosen() re-read the formats.
class TF_format_list : public PickListFrame {
    Q_OBJECT
public:
    // `templatesFolder` is where the editor looks for templates first.
    TF_format_list(const WindowContext& context, Connection& connection, QString templatesFolder,
                   QWidget* parent = nullptr);
    ~TF_format_list() override;

    FormatList& formats() { return formats_; }

    QPushButton* const B_CREATE;
    QPushButton* const B_CANCEL;
    QAction* const A_INSERT;
    QAction* const A_COPY;
    QAction* const A_EDIT;
    QAction* const A_DELETE;
    QAction* const A_UP;
    QAction* const A_DOWN;
    QAction* const A_PLACE;

    // Where the modal editors and the folder picker come from; tests answer
    // without a modal loop.
    std::function<int(QDialog&)> execDialog;
    std::function<QString()> pickFolder;

protected:
    // Enter: 作成.
    void choose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void create();
    void openEditor(EditMode mode, bool copy);
    void deleteFormat();
    void move(FormatList::Direction direction);
    void relocate();
    bool reload();
    void updateActions();

    Connection& connection_;
    QString templatesFolder_;
    FormatList formats_;
};

}  // namespace molvik
