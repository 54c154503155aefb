#pragma once

#include "editor/mitsumori_sub_context.h"

#include <QMap>
#include <QWidget>

class QLineEdit;

namespace molvik {

class ClientDataset;

// The totals under the breakdown (値引・合計): quoted and execution totals,
// tax, totals with tax and the profit figures of the header. The two
// discounts and the tax rate are typed here; the calculation does the rest
// and the footer shows it at once.
class TotalsFooter : public QWidget {
    Q_OBJECT
public:
    TotalsFooter(const MitsumoriSubContext& context, QWidget* parent = nullptr);

    void showHeader();
    QLineEdit* field(const QString& name) const { return fields_.value(name); }
    // The discount or rate field the cursor is in, if any: what is typed
    // there counts once the field is left or committed.
    QLineEdit* typedField() const;
    void commitTyping();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* addField(const QString& name, bool editable, const QString& hint = QString());
    void entered(const QString& name);

    MitsumoriSubContext context_;
    ClientDataset& header_;
    QMap<QString, QLineEdit*> fields_;
    QColor readOnlyColor_;
    QColor enterColor_;
    bool filling_ = false;
};

}  // namespace molvik
