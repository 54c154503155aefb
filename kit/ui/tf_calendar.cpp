/*
 * Implements TF_calendar, a fixed-size tool dialog with a calendar, OK and キャンセル, plus its static
 * helpers. The constructor places the dialog where the SettingsStore keeps it under F_calendar,
 * and the destructor writes the current place back, so every instance shares one remembered
 * position. choose runs the dialog modally and gives a date only when accept ran. chooseInto reads
 * a line edit's short date, passes it to choose, and writes the answer back as yyyy/MM/dd.
 */
#include "kit/ui/tf_calendar.h"

#include "settings/settings_store.h"
#include "common/date_text.h"
#include "common/error.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace molvik {

namespace {

const QString kForm = QStringLiteral("F_calendar");
const QString kTop = QStringLiteral("Top");
const QString kLeft = QStringLiteral("Left");

}  // namespace

TF_calendar::TF_calendar(SettingsStore& store, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      store_(store)
{
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("カレンダー"));
    calendar_ = new QCalendarWidget(this);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("キャンセル"), this);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    buttons->addStretch(1);
    auto* row = new QHBoxLayout(this);
    row->addWidget(calendar_);
    row->addLayout(buttons);
    // SetFixedSize holds the dialog at its layout's size, so it cannot be resized.
    row->setSizeConstraint(QLayout::SetFixedSize);

    connect(okButton_, &QPushButton::clicked, this, &TF_calendar::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &TF_calendar::reject);
    // Enter on the calendar or a double-click on a day.
    connect(calendar_, &QCalendarWidget::activated, this, &TF_calendar::accept);

    // 120 is the fallback for each coordinate when nothing usable is stored.
    move(store_.windowInt(kForm, kLeft, 120), store_.windowInt(kForm, kTop, 120));
    // An invalid date selects today, so a new dialog always opens on a date.
    setDate({});
}

TF_calendar::~TF_calendar()
{
    try {
        // Written in the destructor, so the place is kept however the dialog was closed, under the
        // same keys the constructor reads.
        store_.writeWindowValue(kForm, kTop, y());
        store_.writeWindowValue(kForm, kLeft, x());
    } catch (const Error&) {
        // The position is a convenience; losing it harms nothing.
    }
}

void TF_calendar::setDate(const QDate& date)
{
    // An invalid date, as chooseInto passes for unreadable text, falls back to today.
    calendar_->setSelectedDate(date.isValid() ? date : QDate::currentDate());
}

QDate TF_calendar::date() const
{
    return calendar_->selectedDate();
}

void TF_calendar::accept()
{
    // Only accept sets ok_, and nothing here clears it. Cancel, Esc and closing leave it as it
    // was, which lets choose tell a chosen date from none.
    ok_ = true;
    QDialog::accept();
}

std::optional<QDate> TF_calendar::choose(SettingsStore& store, QWidget* parent, const QString& caption,
                                         const QDate& shown)
{
    TF_calendar dialog(store, parent);
    dialog.setWindowTitle(caption);
    dialog.setDate(shown);
    dialog.exec();
    if (!dialog.ok())
        return std::nullopt;
    return dialog.date();
}

bool TF_calendar::chooseInto(QLineEdit& box, SettingsStore& store, const QString& caption)
{
    const std::optional<QDate> typed = parseShortDate(box.text());
    // An unreadable box becomes an invalid date, which the dialog shows as today.
    const std::optional<QDate> chosen = choose(store, box.window(), caption, typed.value_or(QDate()));
    if (!chosen)
        return false;
    // Zero-padded, so 10 May 2024 becomes "2024/05/10".
    box.setText(chosen->toString(QStringLiteral("yyyy/MM/dd")));
    return true;
}

}  // namespace molvik
