#pragma once

#include "db/dataset.h"

#include <QString>

namespace molvik {

class Connection;

// The four word lists: item names (項目), SHIYO texts (規格・摘要), units and remarks.
enum class WordListKind { Komoku, Shiyo, Tani, Tekiyo };

// What sets one word list apart from the others; everything else about
// them is the same.
struct WordListTraits {
    QString table;                 // "T_KOMOKU"
    QString wordField;             // the word, which is the table's key
    QString listForm;              // pick list: form name, caption, column
    QString listCaption;
    QString columnTitle;
    int columnWidth;
    bool hasFilterBox;
    int minimumWidth;
    int minimumHeight;
    bool reloadOnShow;             // re-read each time the pick list is shown
    bool editNeedsGridFocus;       // 編集 and 削除 only while the grid has the focus
    QString subForm;               // edit dialog: form name and caption
    QString subCaption;
    QString emptyWordWarning;
    QString alreadyOpenWarning;
    QString newHint;
    QString editHint;
    QString deleteHint;
};

const WordListTraits& wordListTraits(WordListKind kind);

// What a failed save of a word shows; a duplicate word is the usual cause.
QString wordSaveFailedMessage();

// A word list as its pick list shows it (CDS_KOMOKU_LIST and its kin): every
// word in the stored order, narrowed on the client by the typed beginning,
// so that any character (㈱, 髙) filters safely.
class WordList {
public:
    WordList(WordListKind kind, Connection& connection);

    const WordListTraits& traits() const { return traits_; }
    ClientDataset& dataset() { return dataset_; }

    // Reads the words in their order, keeping the typed beginning. Throws
    // Error when the database refuses.
    void load();
    // Only words that begin with `prefix`; all words when it is empty.
    void setPrefix(const QString& prefix);
    const QString& prefix() const { return prefix_; }

    QString currentWord() const;
    // Makes the word current; false when the list does not show it.
    bool moveToWord(const QString& word);

    enum class Direction { Up, Down };
    enum class MoveOutcome { Refused, Moved, Failed };
    // Exchanges the current word's place with its neighbour, writing both
    // sort values together. Refused on the first (last) row or an empty list;
    // after a failure nothing has changed. The current word stays current.
    MoveOutcome move(Direction direction);

    // Deletes the current word. False when the database refused; the word
    // then stays.
    bool deleteCurrent();

private:
    const WordListTraits& traits_;
    Connection& connection_;
    ClientDataset dataset_;
    QString prefix_;
};

// One word as its edit dialog edits it (CDS_KOMOKU and its kin).
class WordRecord {
public:
    WordRecord(WordListKind kind, Connection& connection);

    const WordListTraits& traits() const { return traits_; }
    ClientDataset& dataset() { return dataset_; }

    // The row of `word`; no row for an empty word (a new one).
    void open(const QString& word);
    QString word() const;
    // The word holds nothing but blanks (it is stored as typed otherwise).
    bool wordIsBlank() const;
    // A new word goes to the end of the list: one past the largest sort
    // value. The record is being edited.
    void fillSortId();
    // Saved by the word, whatever else changed meanwhile.
    ApplyTarget applyTarget() const;

private:
    const WordListTraits& traits_;
    Connection& connection_;
    ClientDataset dataset_;
};

}  // namespace molvik
