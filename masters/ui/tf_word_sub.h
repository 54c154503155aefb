#pragma once

#include "kit/ui/edit_dialog_frame.h"
#include "masters/word_list.h"

#include <memory>

class QLineEdit;

namespace molvik {

// The edit dialog of a word list ("項目登録" and its kin): one field, the
// word. Given the word to edit (empty for a new one) and the mode, it opens
// the word's record; after a save the saved word is readable from word().
// A new word goes to the end of its list; a word that exists already cannot
// be saved ("登録エラーが発生しました。" with the hint to check for it).
class TF_word_sub : public EditDialogFrame {
    Q_OBJECT
public:
    TF_word_sub(WordListKind kind, const WindowContext& context, Connection& connection, const QString& word,
                EditMode mode, QWidget* parent = nullptr);
    ~TF_word_sub() override;

    QString word() const;
    QLineEdit* wordEdit() const { return E_WORD; }

    // An edit dialog of the list is open now.
    static bool isOpen(WordListKind kind);

protected:
    bool validate() override;
    void fillGeneratedValues() override;
    QString applyFailedMessage(const ApplyResult& result) const override;

private:
    TF_word_sub(std::unique_ptr<WordRecord> record, WordListKind kind, const WindowContext& context,
                Connection& connection, const QString& word, EditMode mode, QWidget* parent);

    std::unique_ptr<WordRecord> record_;
    WordListKind kind_;
    QLineEdit* E_WORD = nullptr;
};

// The four members by the names the rest of the program knows them by.
class TF_komoku_sub : public TF_word_sub {
    Q_OBJECT
public:
    TF_komoku_sub(const WindowContext& context, Connection& connection, const QString& word, EditMode mode,
                  QWidget* parent = nullptr)
        : TF_word_sub(WordListKind::Komoku, context, connection, word, mode, parent)
    {
    }
};

class TF_shiyo_sub : public TF_word_sub {
    Q_OBJECT
public:
    TF_shiyo_sub(const WindowContext& context, Connection& connection, const QString& word, EditMode mode,
                 QWidget* parent = nullptr)
        : TF_word_sub(WordListKind::Shiyo, context, connection, word, mode, parent)
    {
    }
};

class TF_tani_sub : public TF_word_sub {
    Q_OBJECT
public:
    TF_tani_sub(const WindowContext& context, Connection& connection, const QString& word, EditMode mode,
                QWidget* parent = nullptr)
        : TF_word_sub(WordListKind::Tani, context, connection, word, mode, parent)
    {
    }
};

class TF_tekiyo_sub : public TF_word_sub {
    Q_OBJECT
public:
    TF_tekiyo_sub(const WindowContext& context, Connection& connection, const QString& word, EditMode mode,
                  QWidget* parent = nullptr)
        : TF_word_sub(WordListKind::Tekiyo, context, connection, word, mode, parent)
    {
    }
};

}  // namespace molvik
