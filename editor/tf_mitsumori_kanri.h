#pragma once

#include <QDialog>

class QLabel;

namespace molvik {

class MitsumoriWorkingSet;

// "プロパティ" (form F_mitsumori_kanri): when the estimate being edited was
// made and last saved, its number and id, and how many breakdown lines it
// has, all levels counted. Changes nothing.
class TF_mitsumori_kanri : public QDialog {
    Q_OBJECT
public:
    explicit TF_mitsumori_kanri(const MitsumoriWorkingSet& workingSet, QWidget* parent = nullptr);

    // The shown value of "作成日時", "更新日時", "No", "ID" or "行数".
    QString shown(const QString& caption) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QPair<QString, QLabel*>> values_;
};

}  // namespace molvik
