#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;

namespace molvik {

// "見出しの装飾": the font and the bold, italic and underline switches of the
// group heading rows in the continuous layout.
class TF_format_sub_midashi : public QDialog {
    Q_OBJECT
public:
    struct Decoration {
        bool bold = false;
        bool italic = false;
        bool underline = false;
        QString font;  // empty: the default
    };

    explicit TF_format_sub_midashi(const Decoration& decoration, QWidget* parent = nullptr);

    // The choices as they stand (read after OK).
    Decoration decoration() const;

    QComboBox* fontBox() const { return CB_FONT; }
    QCheckBox* boldBox() const { return CB_BOLD; }
    QCheckBox* italicBox() const { return CB_ITALIC; }
    QCheckBox* underlineBox() const { return CB_UNDERLINE; }

    static const QString defaultFont;

private:
    QComboBox* CB_FONT = nullptr;
    QCheckBox* CB_BOLD = nullptr;
    QCheckBox* CB_ITALIC = nullptr;
    QCheckBox* CB_UNDERLINE = nullptr;
};

}  // namespace molvik
