#pragma once

#include "kit/ui/window_context.h"
#include "postal/zip_dictionary.h"

#include <QDialog>
#include <QMap>

class QLineEdit;
class QPushButton;

namespace molvik {

// The address window of the estimate editor "住所入力" (form
// F_mitsumori_address): 〒, the five address parts, TEL and FAX of the
// estimate header being edited. Typing goes into the header at once; a 〒
// typed and left, or chosen through the address search (F4 or the button
// beside it), fills 都道府県, 市区町村 and 町域 from the dictionary. It has
// no buttons: closing it posts the header, which is saved with the estimate.
// Its position is kept under its form name ("Top", "Left").
class TF_mitsumori_address : public QDialog {
    Q_OBJECT
public:
    static const QString kForm;

    TF_mitsumori_address(const WindowContext& context, ClientDataset& header, ZipDatabase zip,
                         QWidget* parent = nullptr);
    ~TF_mitsumori_address() override;

    // The editor of a header field ("YUBIN", "ADDRESS1", ..., "TEL", "FAX").
    QLineEdit* field(const QString& name) const { return fields_.value(name); }
    QPushButton* searchButton() const { return searchButton_; }

    // F4 in 〒: the address search; a chosen row's code goes into 〒.
    void searchAddress();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void write(const QString& name, const QString& text);
    void fillFromCode();
    void showRecord();

    WindowContext context_;
    ClientDataset& header_;
    ZipDatabase zip_;
    QMap<QString, QLineEdit*> fields_;
    QPushButton* searchButton_ = nullptr;
    bool codeTyped_ = false;   // 〒 typed since the last fill
};

}  // namespace molvik
