#pragma once

// The list templates (customers, employees, estimates, materials), described
// as data: the generator draws them at build time, and the list reports
// write into the sheet whose columns this table gives. Plain C++ so that the
// generator builds without the rest of the program.

#include <array>

namespace molvik::templates {

// How a column's cells read.
enum class ListCell {
    Text,      // left, shrunk to fit the column
    Centered,  // short codes and marks
    Date,      // a date number shown as a date
    Number,    // quantities and prices: right, thousands separated
    Amount,    // yen amounts: right, thousands separated, negative in red
};

struct ListColumn {
    const char* title;
    double width;  // in characters of the workbook's normal font
    ListCell cell;
};

inline constexpr int kMaxListColumns = 9;

struct ListTemplateDescription {
    const char* fileName;   // in the program's "print" folder
    const char* sheetName;  // the list sheet, also the printed list's page sheet
    const char* heading;    // the page header's title
    int columnCount;
    std::array<ListColumn, kMaxListColumns> columns;
};

// One page holds the column titles and this many data rows, in the
// spreadsheet program and in the program's own printout alike.
inline constexpr int kListRowsPerPage = 43;

// The colour of the table's frame and rules.
inline constexpr unsigned kListLineColor = 0x595959;

namespace list_detail {
using C = ListCell;
}  // namespace list_detail

// Customers, employees, estimates, materials: the order of the list kinds.
inline constexpr std::array<ListTemplateDescription, 4> kListTemplates{{
    {"custmor.xlsx", "顧客", "顧客一覧表", 6,
     {{{"コードNo", 7, list_detail::C::Centered},
       {"顧客名", 20, list_detail::C::Text},
       {"TEL", 10, list_detail::C::Centered},
       {"FAX", 10, list_detail::C::Centered},
       {"住所", 36, list_detail::C::Text},
       {"備考", 22, list_detail::C::Text}}}},
    {"syain.xlsx", "社員", "社員一覧表", 7,
     {{{"コードNo", 7, list_detail::C::Centered},
       {"氏名", 14, list_detail::C::Text},
       {"退職", 5, list_detail::C::Centered},
       {"TEL", 10, list_detail::C::Centered},
       {"FAX", 10, list_detail::C::Centered},
       {"住所", 35, list_detail::C::Text},
       {"備考", 24, list_detail::C::Text}}}},
    {"m_ichiran.xlsx", "見積一覧", "見積一覧表", 8,
     {{{"見積No", 7, list_detail::C::Centered},
       {"見積日", 9, list_detail::C::Date},
       {"顧客名", 17, list_detail::C::Text},
       {"見積先", 13, list_detail::C::Text},
       {"工事名", 23, list_detail::C::Text},
       {"担当者", 8, list_detail::C::Centered},
       {"見積金額", 10, list_detail::C::Amount},
       {"メモ", 18, list_detail::C::Text}}}},
    {"buzai.xlsx", "部材リスト", "部材リスト", 9,
     {{{"コードNo", 8, list_detail::C::Text},
       {"項目", 20, list_detail::C::Text},
       {"規格・摘要", 18, list_detail::C::Text},
       {"見積数量", 7, list_detail::C::Number},
       {"実行数量", 7, list_detail::C::Number},
       {"単位", 5, list_detail::C::Centered},
       {"見積単価", 8, list_detail::C::Number},
       {"実行単価", 8, list_detail::C::Number},
       {"備考", 24, list_detail::C::Text}}}},
}};

}  // namespace molvik::templates
