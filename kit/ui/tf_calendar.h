#pragma once

#include <QDate>
#include <QDialog>

#include <optional>

class QCalendarWidget;
class QLineEdit;
class QPushButton;

namespace molvik {

class SettingsStore;

// The calendar dialog that F4 or a date field's button opens: a month
// calendar with "OK" (the default) and "キャンセル", in a small tool window
// captioned "カレンダー" unless the caller names the date ("見積日").
//
// Enter or a double-click on a day chooses it as "OK" does; Esc and
// "キャンセル" close without a choice. The position is kept in the form
// "F_calendar" as "Top" and "Left" (120, 120 when unreadable): read on
// creation, written when the dialog is destroyed.
class TF_calendar : public QDialog {
    Q_OBJECT
public:
    explicit TF_calendar(SettingsStore& store, QWidget* parent = nullptr);
    ~TF_calendar() override;

    // The date to show; today for a null date.
    void setDate(const QDate& date);
    // The chosen date once ok().
    QDate date() const;
    bool ok() const { return ok_; }

    QCalendarWidget* calendar() const { return calendar_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

    // A date field's input aid: the calendar captioned `caption`, showing
    // `shown` (today when null), modally; the chosen date or nothing.
    static std::optional<QDate> choose(SettingsStore& store, QWidget* parent, const QString& caption,
                                       const QDate& shown);
    // The same for a date box: shows the box's date (today when its text is
    // not a date) and writes the chosen one as "yyyy/mm/dd". True when chosen.
    static bool chooseInto(QLineEdit& box, SettingsStore& store, const QString& caption);

    void accept() override;

private:
    SettingsStore& store_;
    QCalendarWidget* calendar_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    bool ok_ = false;
};

}  // namespace molvik
