/*
 * Tests for the label layout: a sheet of label settings and a customer address are turned into
 * pages of label frames, with each frame's position in millimetres, its inset text box and its
 * five text lines. The tests check where the frames fall, how pages fill and break, how the
 * printer's whole-millimetre margins take up the fractional part of the margin, and which refusal
 * `checkLabelSheet` gives first for settings that do not fit the paper.
 */
#include "report/lists/label_layout.h"

#include <gtest/gtest.h>

namespace molvik {
namespace {

// 2 across, 6 down, 90 x 45 mm labels from 8.5 mm and 15 mm, 6 mm apart.
LabelSheet twoBySix()
{
    // The paper is A4 (210 x 297 mm): the two columns take 2 x 90 + 6 = 186 mm across and the six
    // rows take 6 x 45 = 270 mm down, so 12 mm of paper is left across and 18.5 mm down to share
    // out.
    LabelSheet sheet;
    sheet.LABEL_SIZE = QStringLiteral("A4");
    sheet.LABEL_COL = 2;
    sheet.LABEL_ROW = 6;
    sheet.LABEL_WIDTH = 90;
    sheet.LABEL_HEIGHT = 45;
    sheet.TOP_MARGIN = 8.5;
    sheet.LEFT_MARGIN = 12;
    sheet.MIDDLE_MARGIN = 6;
    sheet.WRITE_LEFT = 4;
    sheet.WRITE_TOP = 3;
    sheet.FONT_SIZE = 10;
    return sheet;
}

LabelAddress customer(int n)
{
    LabelAddress a;
    // The postcode's last digit is n % 10, so customer(1) gives "100-0001" and customer(13) gives
    // "100-0003".
    a.YUBIN = QStringLiteral("100-000%1").arg(n % 10);
    a.ADDRESS = {QStringLiteral("東京都"), QStringLiteral("千代田区"), QStringLiteral("丸の内"), QStringLiteral("%1-1").arg(n),
                 QStringLiteral("第%1ビル").arg(n)};
    a.CUST_NAME = QStringLiteral("顧客%1").arg(n);
    a.KEISYO = QStringLiteral("様");
    return a;
}

TEST(LabelLayout, TheSelectedCustomerFillsOnePage)
{
    const LabelDocument document = selectedCustomerLabels(twoBySix(), customer(1));
    ASSERT_EQ(document.pages.size(), 1u);
    ASSERT_EQ(document.pages[0].size(), 12u);
    for (const LabelFrame& frame : document.pages[0]) {
        EXPECT_EQ(frame.lines[0].text, QStringLiteral("100-0001"));
        EXPECT_EQ(frame.lines[4].text, QStringLiteral("顧客1　様"));
    }
    // The last label: second column, sixth row.
    const LabelFrame& last = document.pages[0].back();
    // The frame starts after the left margin (12) and the inner left offset (4), and each column
    // moves it one pitch of label width plus gap (90 + 6 = 96), giving 112.
    EXPECT_DOUBLE_EQ(last.left, 12 + 4 + 96);
    // Rows have no gap between them, so the sixth row is five label heights down: 8.5 + 3 + 225 =
    // 236.5.
    EXPECT_DOUBLE_EQ(last.top, 8.5 + 3 + 5 * 45);
    // The text box is the label less the inner offset on both sides: 90 - 2 x 4 = 82 wide and 45 -
    // 2 x 3 = 39 high.
    EXPECT_DOUBLE_EQ(last.width, 82);
    EXPECT_DOUBLE_EQ(last.height, 39);
}

// Thirteen customers on twelve labels a page: the thirteenth stands alone,
// top left, on page 2; an empty list gives one empty page.
TEST(LabelLayout, AllCustomersFillPagesInOrder)
{
    std::vector<LabelAddress> customers;
    for (int n = 1; n <= 13; ++n)
        customers.push_back(customer(n));
    const LabelDocument document = allCustomerLabels(twoBySix(), customers);
    ASSERT_EQ(document.pages.size(), 2u);
    EXPECT_EQ(document.pages[0].size(), 12u);
    EXPECT_EQ(document.pages[0][1].lines[4].text, QStringLiteral("顧客2　様"));
    // Frames are placed across the row first, so the second customer takes the second column and
    // the third starts row two.
    EXPECT_DOUBLE_EQ(document.pages[0][1].left, 12 + 4 + 96);
    EXPECT_DOUBLE_EQ(document.pages[0][2].top, 8.5 + 3 + 45);
    ASSERT_EQ(document.pages[1].size(), 1u);
    EXPECT_EQ(document.pages[1][0].lines[4].text, QStringLiteral("顧客13　様"));
    // On a new page the layout starts again at the first label: 12 + 4 = 16 across and 8.5 + 3 =
    // 11.5 down.
    EXPECT_DOUBLE_EQ(document.pages[1][0].left, 16);
    EXPECT_DOUBLE_EQ(document.pages[1][0].top, 11.5);

    // With no customers the document still has one page, and that page holds no frames.
    const LabelDocument none = allCustomerLabels(twoBySix(), {});
    ASSERT_EQ(none.pages.size(), 1u);
    EXPECT_TRUE(none.pages[0].empty());
}

// The page setup takes whole millimetres; the fraction moves the frames.
TEST(LabelLayout, FractionalMarginsGoIntoTheFrames)
{
    const LabelDocument document = selectedCustomerLabels(twoBySix(), customer(1));
    // The page setup takes 8 of the 8.5 mm top margin; the left margin of 12 is whole and is kept
    // as it is.
    EXPECT_EQ(document.margins.top, 8);
    EXPECT_EQ(document.margins.left, 12);
    // The right and bottom margins are what the labels and the left or top margin leave: 210 - 12
    // - 186 = 12 and 297 - 8 - 270 = 19.
    EXPECT_EQ(document.margins.right, 210 - 12 - 186);
    EXPECT_EQ(document.margins.bottom, 297 - 8 - 270);
    const LabelFrame& first = document.pages[0][0];
    // The 0.5 mm that the page setup dropped is added to the frame, together with the inner top of
    // 3.
    EXPECT_DOUBLE_EQ(first.top - document.margins.top, 0.5 + 3);
    EXPECT_DOUBLE_EQ(first.lines[0].top, first.top);
}

// Empty values print a blank, so every line keeps its place.
TEST(LabelLayout, MissingValuesKeepTheLinePositions)
{
    LabelAddress bare = customer(2);
    bare.YUBIN.clear();
    bare.ADDRESS[4].clear();
    const LabelFrame full = selectedCustomerLabels(twoBySix(), customer(1)).pages[0][0];
    const LabelFrame frame = selectedCustomerLabels(twoBySix(), bare).pages[0][0];
    // A blank value becomes a single space rather than an empty line, so the line still takes up
    // its height.
    EXPECT_EQ(frame.lines[0].text, QStringLiteral(" "));
    EXPECT_EQ(frame.lines[2].text, QStringLiteral(" "));
    // The address line joins the first four address parts with nothing between them; the fifth
    // part is the building line (index 2).
    EXPECT_EQ(frame.lines[1].text, QStringLiteral("東京都千代田区丸の内2-1"));
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(frame.lines[size_t(i)].top, full.lines[size_t(i)].top) << i;
    EXPECT_EQ(frame.lines[0].font, QStringLiteral("OCRB"));
    EXPECT_EQ(frame.lines[3].points, 3);
    EXPECT_NEAR(frame.lines[4].top - frame.lines[3].top, labelLineHeight(3), 1e-9);
}

// Every case starts from twoBySix() and changes only what its lambda sets; field == nullptr means
// the sheet is accepted. Exactly 27 mm top (27 + 270 = 297) and 24 mm left (24 + 186 = 210) fill
// the paper and still pass, while 0.1 mm more is refused. An inner offset equal to half the label
// (45 of 90) is refused, and so is 23 of 45. When the sheet is both too wide and too high, the
// width refusal is the one reported.
TEST(LabelLayout, ChecksRefuseWhatDoesNotFitTheFirstFailureFirst)
{
    const QString width = QStringLiteral("横幅設定が正しくありません。");
    const QString height = QStringLiteral("縦幅設定が正しくありません。");
    const QString inner = QStringLiteral("印刷開始位置設定が正しくありません。");
    const struct {
        const char* change;
        void (*apply)(LabelSheet&);
        const char* field;  // nullptr: accepted
        QString message;
    } cases[] = {
        {"as given", [](LabelSheet&) {}, nullptr, {}},
        {"exactly the paper's height", [](LabelSheet& s) { s.TOP_MARGIN = 27; }, nullptr, {}},
        {"exactly the paper's width", [](LabelSheet& s) { s.LEFT_MARGIN = 24; }, nullptr, {}},
        {"0.1 mm too high", [](LabelSheet& s) { s.TOP_MARGIN = 27.1; }, "LABEL_ROW", height},
        {"0.1 mm too wide", [](LabelSheet& s) { s.MIDDLE_MARGIN = 6.1; s.LEFT_MARGIN = 24; }, "LABEL_COL", width},
        {"no column", [](LabelSheet& s) { s.LABEL_COL = 0; }, "LABEL_COL", width},
        {"no row", [](LabelSheet& s) { s.LABEL_ROW = 0; }, "LABEL_ROW", height},
        {"inner left past the middle", [](LabelSheet& s) { s.WRITE_LEFT = 45; }, "WRITE_LEFT", inner},
        {"inner left negative", [](LabelSheet& s) { s.WRITE_LEFT = -1; }, "WRITE_LEFT", inner},
        {"inner top past the middle", [](LabelSheet& s) { s.WRITE_TOP = 23; }, "WRITE_TOP", inner},
        {"no font size", [](LabelSheet& s) { s.FONT_SIZE = 0; }, "FONT_SIZE", QStringLiteral("フォントサイズが正しくありません。")},
        {"too wide and too high: width first", [](LabelSheet& s) { s.LABEL_WIDTH = 120; s.LABEL_HEIGHT = 60; }, "LABEL_COL", width},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        LabelSheet sheet = twoBySix();
        c.apply(sheet);
        const std::optional<LabelRefusal> refusal = checkLabelSheet(sheet);
        if (!c.field) {
            EXPECT_FALSE(refusal.has_value());
            continue;
        }
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->field, QLatin1String(c.field));
        EXPECT_EQ(refusal->message, c.message);
    }
}

}  // namespace
}  // namespace molvik
