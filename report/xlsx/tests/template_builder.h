#pragma once

#include <QString>

#include <string>

namespace molvik::test {

// Layout of the estimate-like template the tests build (zero-based rows).
namespace estimate_template {
constexpr int coverSheet = 0;          // "表紙"
constexpr int detailSheet = 1;         // "内訳"
constexpr int detailRow = 3;           // the styled detail row, C:D merged, height 20
constexpr int totalRow = 12;           // "合計欄" merged C:F, H = SUM(H4:H12)
constexpr int amountColumn = 7;        // H
constexpr int priceColumn = 6;         // G, same format as H
constexpr int coverLinkRow = 9;        // 表紙!H10 = '内訳'!H13
constexpr const char* amountFormat = "#,##0\"円\"";
}  // namespace estimate_template

// Writes the template with libxlsxwriter: "表紙" with markers, a merged
// marker cell and a link to the total; "内訳" with a picture, a styled
// detail row, a total row with a sum below it, a print area, print titles
// and a conditional format over the amounts.
void writeEstimateTemplate(const QString& path);

// Adds a calculation chain to a saved workbook, as Excel writes one.
void addCalculationChain(const QString& path);

// Replaces the cells of the first sheet ("表紙") with `sheetData` (the
// <sheetData> element), to give it what Excel writes and libxlsxwriter does not.
void replaceCoverCells(const QString& path, const std::string& sheetData);

}  // namespace molvik::test
