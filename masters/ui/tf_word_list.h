#pragma once

#include "kit/ui/pick_list_frame.h"
#include "masters/word_list.h"

class QAction;
class QLineEdit;

namespace molvik {

class Connection;
enum class EditMode;

// The pick list of a word list ("項目リスト" and its kin): the words in their
// stored order in one column that always fills the grid, a filter box that
// narrows the loaded words to those beginning with the typed text (not in
// the units list), and the actions 新規 (F1), 編集 (F2), 削除 (F3), 上へ移動
// (Ctrl+Shift+Up) and 下へ移動 (Ctrl+Shift+Down) on a tool bar and the grid's
// right-click menu.
//
// Caller protocol: create it, optionally moveToWord() the word already in
// the caller's field, exec(), then if chosen() read chosenWord().
class TF_word_list : public PickListFrame {
    Q_OBJECT
public:
    TF_word_list(WordListKind kind, const WindowContext& context, Connection& connection, QWidget* parent = nullptr);
    ~TF_word_list() override;

    bool moveToWord(const QString& word);
    QString chosenWord() const { return chosenWord_; }

    // Null in the units list, which has no filter box.
    QLineEdit* filterBox() const { return E_FILTER; }

    QAction* const A_INSERT;
    QAction* const A_EDIT;
    QAction* const A_DELETE;
    QAction* const A_UP;
    QAction* const A_DOWN;

protected:
    void choose() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void newWord();
    void editWord();
    void deleteWord();
    void move(WordList::Direction direction);
    void openEditDialog(const QString& word, EditMode mode);
    // Reads the words again; false (with the error shown) when that failed.
    bool reload();
    void updateActions();
    void fillWordColumn();

    WordListKind kind_;
    Connection& connection_;
    WordList words_;
    QLineEdit* E_FILTER = nullptr;
    QString chosenWord_;
};

// The four members by the names the rest of the program knows them by.
class TF_komoku_list : public TF_word_list {
    Q_OBJECT
public:
    TF_komoku_list(const WindowContext& context, Connection& connection, QWidget* parent = nullptr)
        : TF_word_list(WordListKind::Komoku, context, connection, parent)
    {
    }
};

class TF_shiyo_list : public TF_word_list {
    Q_OBJECT
public:
    TF_shiyo_list(const WindowContext& context, Connection& connection, QWidget* parent = nullptr)
        : TF_word_list(WordListKind::Shiyo, context, connection, parent)
    {
    }
};

class TF_tani_list : public TF_word_list {
    Q_OBJECT
public:
    TF_tani_list(const WindowContext& context, Connection& connection, QWidget* parent = nullptr)
        : TF_word_list(WordListKind::Tani, context, connection, parent)
    {
    }
};

class TF_tekiyo_list : public TF_word_list {
    Q_OBJECT
public:
    TF_tekiyo_list(const WindowContext& context, Connection& connection, QWidget* parent = nullptr)
        : TF_word_list(WordListKind::Tekiyo, context, connection, parent)
    {
    }
};

}  // namespace molvik
