#pragma once

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace molvik {

class ClientDataset;

// Address labels on A4 label sheets: the layout row of T_LABEL, its checks,
// and where every label and every line of it stands on each page, in
// millimetres from the paper's top left corner.

// One label sheet as T_LABEL describes it (lengths in millimetres).
struct LabelSheet {
    QString LABEL_SIZE;
    int LABEL_COL = 0;
    int LABEL_ROW = 0;
    double LABEL_WIDTH = 0;
    double LABEL_HEIGHT = 0;
    double TOP_MARGIN = 0;
    double LEFT_MARGIN = 0;
    double MIDDLE_MARGIN = 0;
    int WRITE_LEFT = 0;
    int WRITE_TOP = 0;
    int FONT_SIZE = 0;

    // The current row of a dataset over T_LABEL; nulls read as 0.
    static LabelSheet fromRow(const ClientDataset& dataset);
};

// The paper of a sheet: "A4", upright, is the size the sheets come in; a
// size this program does not know is taken for A4 as well.
struct PaperSize {
    double width = 210;
    double height = 297;
};
PaperSize paperOf(const QString& labelSize);

// The field a refused layout points at, with the warning to show.
struct LabelRefusal {
    QString field;    // LABEL_COL ... FONT_SIZE: where the focus goes
    QString message;  // "横幅設定が正しくありません。" ...
};

// The checks of the layout dialog's OK, the first failure first: the labels
// of a row fit the paper's width, the rows its height, the inner margins
// leave each label a frame of positive size, the font has a size.
std::optional<LabelRefusal> checkLabelSheet(const LabelSheet& sheet);

// One line of a label.
struct LabelLine {
    QString text;    // a single blank where the value is empty
    QString font;    // "OCRB" for the postal code, "ＭＳ Ｐ明朝" otherwise
    double points;   // font size
    double top;      // of the line box, millimetres from the paper's top edge
    double height;   // of the line box in millimetres
    bool wrap = false;   // broken into lines within the frame's width
};

// One label's text frame.
struct LabelFrame {
    double left;    // millimetres from the paper's left edge
    double top;     // millimetres from the paper's top edge
    double width;
    double height;
    std::array<LabelLine, 5> lines;
    QString customer;   // CUST_NAME, to say whose label does not fit
};

// The values a label shows of one customer.
struct LabelAddress {
    QString YUBIN;
    std::array<QString, 5> ADDRESS;  // ADDRESS1 ... ADDRESS5
    QString CUST_NAME;
    QString KEISYO;

    // The current row of the customer list (CDS_Q_CUSTMOR).
    static LabelAddress fromRow(const ClientDataset& customers);
};

// The pages' margins as the page setup takes them: whole millimetres, the
// fractions of TOP_MARGIN and LEFT_MARGIN going into the frames' positions.
struct LabelMargins {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

struct LabelDocument {
    PaperSize paper;
    LabelMargins margins;
    std::vector<std::vector<LabelFrame>> pages;
};

// The height of a line of `points` in millimetres: the line boxes follow one
// another at 1.25 times the font size.
double labelLineHeight(double points);

// "選択している１件": a whole page of the one customer's label.
LabelDocument selectedCustomerLabels(const LabelSheet& sheet, const LabelAddress& customer);
// Every customer of the list in the order shown; the list is read to its
// end and stays on its customer.
std::vector<LabelAddress> customerAddresses(ClientDataset& customers);

// "すべて": the customers in order, row by row, a new page when one is full;
// an empty list still gives one empty page.
LabelDocument allCustomerLabels(const LabelSheet& sheet, const std::vector<LabelAddress>& customers);

}  // namespace molvik
