/*
 * Shows read-only facts about the open estimate: its header timestamps, number, id and line count,
 * as selectable labels in a form. Header values are only taken when CDS_MITSUMORI is active with
 * exactly one row; otherwise they show blank. Every label takes keyboard focus and is filtered, so
 * Return, Enter and Down move to the next label and Up to the previous one.
 */
#include "editor/tf_mitsumori_kanri.h"

#include "estimate/model/working_set.h"

#include <QDateTime>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace molvik {
namespace {

QString timestampText(const QVariant& value)
{
    const QDateTime stamp = value.toDateTime();
    // A null or invalid date becomes an empty string rather than a malformed stamp.
    return stamp.isValid() ? stamp.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")) : QString();
}

}  // namespace

TF_mitsumori_kanri::TF_mitsumori_kanri(const MitsumoriWorkingSet& workingSet, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_mitsumori_kanri"));
    setWindowTitle(QStringLiteral("プロパティ"));
    setModal(true);
    const ClientDataset& header = workingSet.CDS_MITSUMORI;
    const ClientDataset& lines = workingSet.CDS_MITSUMORI_SUB;
    const auto headerValue = [&](const char* field) {
        return header.isActive() && header.rowCount() == 1 ? header.value(QLatin1String(field)) : QVariant();
    };
    // Counted over every stored row, whatever level the editor shows.
    const qsizetype lineCount = lines.isActive() ? qsizetype(lines.rowIds().size()) : 0;
    const std::pair<const char*, QString> rows[] = {
        {"作成日時", timestampText(headerValue("INSERT_DATE"))},
        {"更新日時", timestampText(headerValue("UPDATE_DATE"))},
        {"No", headerValue("M_NO").toString()},
        {"ID", headerValue("M_ID").toString()},
        {"行数", QLocale(QLocale::Japanese, QLocale::Japan).toString(lineCount)},
    };
    auto* form = new QFormLayout;
    for (const auto& [caption, text] : rows) {
        auto* value = new QLabel(text, this);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // Strong focus lets a label take the keyboard, which the key filter below relies on.
        value->setFocusPolicy(Qt::StrongFocus);
        value->installEventFilter(this);
        form->addRow(QString::fromUtf8(caption) + QStringLiteral("："), value);
        // values_ is keyed by the caption without "：", which is how shown() finds a label.
        values_.append({QString::fromUtf8(caption), value});
    }
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("B_CLOSE"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(close, 0, Qt::AlignRight);
    setMinimumWidth(320);
}

QString TF_mitsumori_kanri::shown(const QString& caption) const
{
    for (const auto& [name, label] : values_)
        if (name == caption)
            return label->text();
    return {};
}

bool TF_mitsumori_kanri::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The key is consumed so the label does not also handle it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) {
            focusNextChild();
            return true;
        }
        if (key == Qt::Key_Up) {
            focusPreviousChild();
            return true;
        }
    }
    // All other keys and events go on to the dialog unchanged.
    return QDialog::eventFilter(watched, event);
}

}  // namespace molvik
