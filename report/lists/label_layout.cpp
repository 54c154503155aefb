/*
 * Reads a label sheet's layout and customers' addresses from datasets, checks the layout against
 * the paper, and works out where every label and line goes. emptyDocument fixes the paper and the
 * whole-millimetre margins. frameAt places one label's text frame and stacks its five lines from
 * the frame's top. selectedCustomerLabels fills one page with a single customer; allCustomerLabels
 * flows a list across pages. That list comes from customerAddresses, because allCustomerLabels
 * takes no dataset.
 */
#include "report/lists/label_layout.h"

#include "common/money.h"
#include "db/dataset.h"
#include "report/lists/dataset_walk.h"

#include <cmath>

namespace molvik {
namespace {

double number(const ClientDataset& dataset, const char* field)
{
    const QVariant value = dataset.value(QLatin1String(field));
    if (!value.isValid() || value.isNull())
        return 0;
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>().isNull() ? 0 : value.value<Money>().toDouble();
    return value.toDouble();
}

// Truncates toward zero, so 12.7 becomes 12 and -0.5 becomes 0.
int whole(const ClientDataset& dataset, const char* field)
{
    return static_cast<int>(number(dataset, field));
}

QString text(const ClientDataset& dataset, const char* field)
{
    return dataset.value(QLatin1String(field)).toString();
}

QString orBlank(const QString& value)
{
    return value.isEmpty() ? QStringLiteral(" ") : value;
}

const QString kMincho = QStringLiteral("ＭＳ Ｐ明朝");

LabelMargins marginsOf(const LabelSheet& sheet, const PaperSize& paper)
{
    LabelMargins m;
    m.top = static_cast<int>(std::trunc(sheet.TOP_MARGIN));
    m.left = static_cast<int>(std::trunc(sheet.LEFT_MARGIN));
    // The right margin is what the columns leave of the paper's width after the truncated left
    // margin: left 5.5, two labels of 100 and MIDDLE_MARGIN 3 give trunc(210 - 5 - 200 - 3) = 2.
    m.right = static_cast<int>(std::trunc(paper.width - m.left - sheet.LABEL_COL * sheet.LABEL_WIDTH
                                          - (sheet.LABEL_COL - 1) * sheet.MIDDLE_MARGIN));
    m.bottom = static_cast<int>(std::trunc(paper.height - m.top - sheet.LABEL_ROW * sheet.LABEL_HEIGHT));
    return m;
}

// Example: LEFT_MARGIN 5, WRITE_LEFT 2, LABEL_WIDTH 100, MIDDLE_MARGIN 3, column 1 gives left 5 +
// 2 + 103 = 110 and width 96. The insets are taken from both sides of the label.
LabelFrame frameAt(const LabelSheet& sheet, const LabelAddress& customer, int row, int column)
{
    LabelFrame frame;
    frame.left = sheet.LEFT_MARGIN + sheet.WRITE_LEFT + column * (sheet.LABEL_WIDTH + sheet.MIDDLE_MARGIN);
    frame.top = sheet.TOP_MARGIN + sheet.WRITE_TOP + row * sheet.LABEL_HEIGHT;
    frame.width = sheet.LABEL_WIDTH - 2 * sheet.WRITE_LEFT;
    frame.height = sheet.LABEL_HEIGHT - 2 * sheet.WRITE_TOP;
    const double size = sheet.FONT_SIZE;
    QString address;
    // ADDRESS1 to ADDRESS4 are joined with nothing between them into the second line; ADDRESS5
    // gets a line of its own.
    for (int i = 0; i < 4; ++i)
        address += customer.ADDRESS[static_cast<std::size_t>(i)];
    // The fourth line is a 3-point blank spacer. The name line is CUST_NAME, a full-width space
    // and KEISYO, and it is not passed through orBlank.
    frame.lines = {{
        {orBlank(customer.YUBIN), QStringLiteral("OCRB"), size, 0, 0, false},
        {orBlank(address), kMincho, size, 0, 0, false},
        {orBlank(customer.ADDRESS[4]), kMincho, size, 0, 0, false},
        {QStringLiteral(" "), kMincho, 3, 0, 0, false},
        {customer.CUST_NAME + QStringLiteral("　") + customer.KEISYO, kMincho, size, 0, 0, false},
    }};
    frame.customer = customer.CUST_NAME;
    // Each line's top is the running sum of the heights above it; a 10-point line is 10 × 1.25 ×
    // 25.4 / 72 ≈ 4.41 mm tall.
    double y = frame.top;
    for (LabelLine& line : frame.lines) {
        line.top = y;
        line.height = labelLineHeight(line.points);
        y += line.height;
    }
    return frame;
}

LabelDocument emptyDocument(const LabelSheet& sheet)
{
    LabelDocument document;
    document.paper = paperOf(sheet.LABEL_SIZE);
    document.margins = marginsOf(sheet, document.paper);
    return document;
}

}  // namespace

LabelSheet LabelSheet::fromRow(const ClientDataset& dataset)
{
    LabelSheet sheet;
    sheet.LABEL_SIZE = text(dataset, "LABEL_SIZE");
    sheet.LABEL_COL = whole(dataset, "LABEL_COL");
    sheet.LABEL_ROW = whole(dataset, "LABEL_ROW");
    sheet.LABEL_WIDTH = number(dataset, "LABEL_WIDTH");
    sheet.LABEL_HEIGHT = number(dataset, "LABEL_HEIGHT");
    sheet.TOP_MARGIN = number(dataset, "TOP_MARGIN");
    sheet.LEFT_MARGIN = number(dataset, "LEFT_MARGIN");
    sheet.MIDDLE_MARGIN = number(dataset, "MIDDLE_MARGIN");
    sheet.WRITE_LEFT = whole(dataset, "WRITE_LEFT");
    sheet.WRITE_TOP = whole(dataset, "WRITE_TOP");
    sheet.FONT_SIZE = whole(dataset, "FONT_SIZE");
    return sheet;
}

// Every LABEL_SIZE gives A4 upright, 210 by 297 millimetres.
PaperSize paperOf(const QString&)
{
    return {210, 297};
}

std::optional<LabelRefusal> checkLabelSheet(const LabelSheet& sheet)
{
    const PaperSize paper = paperOf(sheet.LABEL_SIZE);
    const QString width = QStringLiteral("横幅設定が正しくありません。");
    const QString height = QStringLiteral("縦幅設定が正しくありません。");
    const QString inner = QStringLiteral("印刷開始位置設定が正しくありません。");
    // Tenths of a millimetre are what the fields hold; the sums are compared
    // at that grain so that a layout filling the paper exactly passes.
    const auto tenths = [](double mm) { return std::llround(mm * 10); };
    // Example on A4: LEFT_MARGIN 5, two labels of 100 and MIDDLE_MARGIN 5 sum to 2100 tenths
    // against 2100 and pass. A width of 100.1 sums to 2102 and is refused.
    if (sheet.LABEL_COL < 1 || sheet.LABEL_WIDTH <= 0
        || tenths(sheet.LEFT_MARGIN + sheet.LABEL_COL * sheet.LABEL_WIDTH + (sheet.LABEL_COL - 1) * sheet.MIDDLE_MARGIN)
               > tenths(paper.width))
        return LabelRefusal{QStringLiteral("LABEL_COL"), width};
    // No bottom margin enters here, so the rows may reach the paper's bottom edge exactly.
    if (sheet.LABEL_ROW < 1 || sheet.LABEL_HEIGHT <= 0
        || tenths(paper.height - sheet.TOP_MARGIN - sheet.LABEL_ROW * sheet.LABEL_HEIGHT) < 0)
        return LabelRefusal{QStringLiteral("LABEL_ROW"), height};
    // Twice the inset must stay below the label's size, so that the frame frameAt computes has a
    // positive width; WRITE_TOP below does the same for the height.
    if (sheet.WRITE_LEFT < 0 || 2 * sheet.WRITE_LEFT >= sheet.LABEL_WIDTH)
        return LabelRefusal{QStringLiteral("WRITE_LEFT"), inner};
    if (sheet.WRITE_TOP < 0 || 2 * sheet.WRITE_TOP >= sheet.LABEL_HEIGHT)
        return LabelRefusal{QStringLiteral("WRITE_TOP"), inner};
    if (sheet.FONT_SIZE <= 0)
        return LabelRefusal{QStringLiteral("FONT_SIZE"), QStringLiteral("フォントサイズが正しくありません。")};
    return std::nullopt;
}

std::vector<LabelAddress> customerAddresses(ClientDataset& customers)
{
    // The walk is built before rowCount is read, so every row has been fetched and the count is
    // complete. Its destructor puts the list back on its customer after the loop has moved it.
    const DatasetWalk walk(customers, QStringLiteral("CUST_ID"));
    std::vector<LabelAddress> addresses;
    addresses.reserve(std::size_t(customers.rowCount()));
    for (int row = 0; row < customers.rowCount(); ++row) {
        customers.setCurrentRow(row);
        addresses.push_back(LabelAddress::fromRow(customers));
    }
    return addresses;
}

LabelAddress LabelAddress::fromRow(const ClientDataset& customers)
{
    LabelAddress address;
    address.YUBIN = text(customers, "YUBIN");
    const char* const fields[] = {"ADDRESS1", "ADDRESS2", "ADDRESS3", "ADDRESS4", "ADDRESS5"};
    for (int i = 0; i < 5; ++i)
        address.ADDRESS[static_cast<std::size_t>(i)] = text(customers, fields[i]);
    address.CUST_NAME = text(customers, "CUST_NAME");
    address.KEISYO = text(customers, "KEISYO");
    return address;
}

double labelLineHeight(double points)
{
    return points * 1.25 * 25.4 / 72;
}

LabelDocument selectedCustomerLabels(const LabelSheet& sheet, const LabelAddress& customer)
{
    LabelDocument document = emptyDocument(sheet);
    std::vector<LabelFrame>& page = document.pages.emplace_back();
    for (int row = 0; row < sheet.LABEL_ROW; ++row)
        for (int column = 0; column < sheet.LABEL_COL; ++column)
            page.push_back(frameAt(sheet, customer, row, column));
    return document;
}

LabelDocument allCustomerLabels(const LabelSheet& sheet, const std::vector<LabelAddress>& customers)
{
    LabelDocument document = emptyDocument(sheet);
    // max(1, ...) keeps the modulo from dividing by zero. Example: 3 columns by 4 rows give 12 per
    // page. The 13th customer (i = 12) starts page two, and i = 13 lands at place 1, which is row
    // 0, column 1.
    const std::size_t perPage = static_cast<std::size_t>(std::max(1, sheet.LABEL_ROW * sheet.LABEL_COL));
    document.pages.emplace_back();
    for (std::size_t i = 0; i < customers.size(); ++i) {
        if (i > 0 && i % perPage == 0)
            document.pages.emplace_back();
        const int place = static_cast<int>(i % perPage);
        document.pages.back().push_back(
            frameAt(sheet, customers[i], place / sheet.LABEL_COL, place % sheet.LABEL_COL));
    }
    return document;
}

}  // namespace molvik
