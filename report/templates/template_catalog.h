#pragma once

// The default estimate templates, described as data: the generator draws the
// workbooks from this table at build time, and the tests hold the result
// against the default formats of a new database. Plain C++ so that the
// generator builds without the rest of the program.

#include <array>

namespace molvik::templates {

// The thirteen output items, in the order of the format columns
// (NO_FLG ... TEKIYO_FLG).
enum Item {
    No,
    Komoku,
    Shiyo,
    MSu,
    NetSu1,
    Tani,
    MTanka,
    NetTanka1,
    MKei,
    NetKei1,
    RiekiRitsu1,
    Rieki1,
    Tekiyo,
};
inline constexpr int kItemCount = 13;
inline constexpr int kNotOutput = -1;

enum class DocumentKind { Estimate, Invoice, Budget };
enum class Palette { Mono, Green, Blue };

// How the columns are laid: one worksheet column per item with its own
// width, or a fine grid of narrow columns with each item merged over a run
// of them (the layout portrait and wide forms use, so that the cover can be
// laid freely above the detail area).
enum class Grid { PerItem, Fine };

enum class Orientation { Landscape, Portrait };

// One sheet's detail area: the zero-based first detail row (the column
// titles sit on the row above it), detail rows per printed page, and the
// zero-based column of each item (kNotOutput for items the form leaves out).
struct DetailArea {
    int startRow = 0;  // 0: the sheet has no detail area
    int rowCount = 0;
    std::array<int, kItemCount> columns{};

    constexpr bool present() const { return startRow > 0; }
};

// How much the cover holds above its detail area; a cover without detail
// takes the full form.
enum class CoverForm {
    Full,     // own page: terms, six remark lines, seal boxes
    Medium,   // above the detail: terms, three remark lines (two with bank details)
    Compact,  // above the detail: no remarks
};

struct TemplateDescription {
    const char* fileName;
    DocumentKind kind;
    Orientation orientation;
    Grid grid;
    int lastColumn;  // zero-based; the right edge of the form
    Palette palette;
    bool logo;
    bool alignedDecimals;  // number formats that line the decimal points up
    CoverForm coverForm;
    DetailArea cover;
    DetailArea sheet;
};

namespace detail {
inline constexpr int X = kNotOutput;
// Items: No 項目 規格 見積数量 実行数量 単位 見積単価 実行単価 見積金額 実行金額 利益率 粗利益 備考
inline constexpr std::array<int, kItemCount> kLandscape{1, 2, 3, 4, X, 5, 6, X, 7, X, X, X, 8};
inline constexpr std::array<int, kItemCount> kLandscapeNoRemarks{1, 2, 3, 4, X, 5, 6, X, 7, X, X, X, X};
inline constexpr std::array<int, kItemCount> kLandscapeBudget{1, 2, 3, X, 4, 5, X, 6, X, 7, X, X, 8};
inline constexpr std::array<int, kItemCount> kPortrait{1, 4, 22, 38, X, 44, 49, X, 58, X, X, X, 68};
inline constexpr std::array<int, kItemCount> kPortraitBudget{1, 4, 22, X, 38, 44, X, 49, X, 58, X, X, 68};
inline constexpr std::array<int, kItemCount> kNarrow{1, 5, 27, 46, X, 53, 58, X, 67, X, X, X, X};
inline constexpr std::array<int, kItemCount> kWide{1, 6, 33, 58, X, 67, 73, X, 83, X, X, X, 94};

inline constexpr DetailArea kNoCoverDetail{};
inline constexpr DetailArea kLandscapeSheet{3, 30, kLandscape};
inline constexpr DetailArea kPortraitCover{20, 31, kPortrait};
inline constexpr DetailArea kPortraitSheet{4, 46, kPortrait};
inline constexpr DetailArea kWideSheet{4, 23, kWide};

using D = DocumentKind;
using O = Orientation;
using P = Palette;
using F = CoverForm;
}  // namespace detail

// The fourteen templates of the default formats.
inline constexpr std::array<TemplateDescription, 14> kDefaultTemplates{{
    {"見積書_横_備考なし.xlsx", detail::D::Estimate, detail::O::Landscape, Grid::PerItem, 7, detail::P::Mono, false,
     false, detail::F::Full, detail::kNoCoverDetail, {3, 30, detail::kLandscapeNoRemarks}},
    {"請求書_横.xlsx", detail::D::Invoice, detail::O::Landscape, Grid::PerItem, 8, detail::P::Mono, false, false,
     detail::F::Full, detail::kNoCoverDetail, detail::kLandscapeSheet},
    {"見積書_縦.xlsx", detail::D::Estimate, detail::O::Portrait, Grid::Fine, 77, detail::P::Mono, false, false,
     detail::F::Medium, detail::kPortraitCover, detail::kPortraitSheet},
    {"見積書_横_ロゴあり.xlsx", detail::D::Estimate, detail::O::Landscape, Grid::PerItem, 8, detail::P::Mono, true,
     false, detail::F::Full, detail::kNoCoverDetail, detail::kLandscapeSheet},
    {"請求書_縦.xlsx", detail::D::Invoice, detail::O::Portrait, Grid::Fine, 77, detail::P::Mono, false, false,
     detail::F::Medium, detail::kPortraitCover, detail::kPortraitSheet},
    {"実行予算書_縦.xlsx", detail::D::Budget, detail::O::Portrait, Grid::Fine, 77, detail::P::Mono, false, false,
     detail::F::Full, detail::kNoCoverDetail, {4, 46, detail::kPortraitBudget}},
    {"見積書_横.xlsx", detail::D::Estimate, detail::O::Landscape, Grid::PerItem, 8, detail::P::Mono, false, false,
     detail::F::Full, detail::kNoCoverDetail, detail::kLandscapeSheet},
    {"見積書_縦_緑.xlsx", detail::D::Estimate, detail::O::Portrait, Grid::Fine, 77, detail::P::Green, false, false,
     detail::F::Medium, detail::kPortraitCover, detail::kPortraitSheet},
    {"見積書_縦_青.xlsx", detail::D::Estimate, detail::O::Portrait, Grid::Fine, 77, detail::P::Blue, false, false,
     detail::F::Medium, detail::kPortraitCover, detail::kPortraitSheet},
    {"見積書_縦_明細備考なし.xlsx", detail::D::Estimate, detail::O::Portrait, Grid::Fine, 77, detail::P::Mono, false,
     false, detail::F::Medium, {20, 31, detail::kNarrow}, {4, 46, detail::kNarrow}},
    {"実行予算書_横.xlsx", detail::D::Budget, detail::O::Landscape, Grid::PerItem, 8, detail::P::Mono, false, false,
     detail::F::Full, detail::kNoCoverDetail, {3, 30, detail::kLandscapeBudget}},
    {"見積書_横_表紙なし.xlsx", detail::D::Estimate, detail::O::Landscape, Grid::Fine, 107, detail::P::Mono, false,
     false, detail::F::Medium, {18, 13, detail::kWide}, detail::kWideSheet},
    {"見積書_横_表紙なし_備考なし.xlsx", detail::D::Estimate, detail::O::Landscape, Grid::Fine, 107, detail::P::Mono,
     false, false, detail::F::Compact, {13, 16, detail::kWide}, detail::kWideSheet},
    {"見積書_横_小数点位置合わせ.xlsx", detail::D::Estimate, detail::O::Landscape, Grid::PerItem, 8, detail::P::Mono,
     false, true, detail::F::Full, detail::kNoCoverDetail, detail::kLandscapeSheet},
}};

// The title of an item's column on the forms.
constexpr const char* columnTitle(Item item)
{
    switch (item) {
    case No: return "No";
    case Komoku: return "名　　称";
    case Shiyo: return "規格・摘要";
    case MSu:
    case NetSu1: return "数量";
    case Tani: return "単位";
    case MTanka:
    case NetTanka1: return "単価";
    case MKei:
    case NetKei1: return "金額";
    case RiekiRitsu1: return "利益率";
    case Rieki1: return "粗利益";
    case Tekiyo: return "備　考";
    }
    return "";
}

}  // namespace molvik::templates
