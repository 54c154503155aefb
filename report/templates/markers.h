#pragma once

// Template markers: cells whose whole text is "**" + a name. The estimate
// writer replaces them with values or formulas; the default templates carry
// them. A marker missing from a user's template is simply not filled.

namespace molvik::markers {

// Cover sheet "表紙": estimate header.
inline constexpr char M_NO[] = "**M_NO";
inline constexpr char M_DATE[] = "**M_DATE";
inline constexpr char M_TITLE[] = "**M_TITLE";
inline constexpr char KOKYAKU[] = "**KOKYAKU";  // customer name + "　" + honorific
inline constexpr char TANTOSYA[] = "**TANTOSYA";
inline constexpr char KOJI[] = "**KOJI";
inline constexpr char MEMO[] = "**MEMO";

// Customer address of the estimate.
inline constexpr char K_YUBIN[] = "**K_YUBIN";
inline constexpr char K_ADDRESS1[] = "**K_ADDRESS1";
inline constexpr char K_ADDRESS2[] = "**K_ADDRESS2";
inline constexpr char K_ADDRESS3[] = "**K_ADDRESS3";
inline constexpr char K_ADDRESS4[] = "**K_ADDRESS4";
inline constexpr char K_ADDRESS5[] = "**K_ADDRESS5";
inline constexpr char K_ADDRESS12[] = "**K_ADDRESS12";
inline constexpr char K_ADDRESS123[] = "**K_ADDRESS123";
inline constexpr char K_ADDRESS1234[] = "**K_ADDRESS1234";
inline constexpr char K_ADDRESS12345[] = "**K_ADDRESS12345";
inline constexpr char K_ADDRESS2345[] = "**K_ADDRESS2345";
inline constexpr char K_ADDRESS345[] = "**K_ADDRESS345";
inline constexpr char K_ADDRESS45[] = "**K_ADDRESS45";
inline constexpr char K_TEL[] = "**K_TEL";
inline constexpr char K_FAX[] = "**K_FAX";

// Totals (overwritten by links to the total rows).
inline constexpr char M_KEI[] = "**M_KEI";
inline constexpr char Y_KEI[] = "**Y_KEI";
inline constexpr char RIEKI[] = "**RIEKI";
inline constexpr char RIEKI_RITSU[] = "**RIEKI_RITSU";
inline constexpr char M_AF_NEBIKI[] = "**M_AF_NEBIKI";
inline constexpr char M_NUKI[] = "**M_NUKI";
inline constexpr char Y_NUKI[] = "**Y_NUKI";
inline constexpr char RIEKI_NUKI[] = "**RIEKI_NUKI";
inline constexpr char RIEKI_RITSU_NUKI[] = "**RIEKI_RITSU_NUKI";
inline constexpr char M_TAX[] = "**M_TAX";
inline constexpr char Y_TAX[] = "**Y_TAX";
inline constexpr char ZEI[] = "**ZEI";  // the company's tax remark when tax is not printed

// Terms: captions (company texts) and values (estimate).
inline constexpr char YUKOKIGEN_STR[] = "**YUKOKIGEN_STR";
inline constexpr char NONYU_KIJITSU_STR[] = "**NONYU_KIJITSU_STR";
inline constexpr char NONYU_BASYO_STR[] = "**NONYU_BASYO_STR";
inline constexpr char SHIHARAI_JOKEN_STR[] = "**SHIHARAI_JOKEN_STR";
inline constexpr char BIKOU_STR[] = "**BIKOU_STR";
inline constexpr char YUKOKIGEN[] = "**YUKOKIGEN";
inline constexpr char NONYU_KIJITSU[] = "**NONYU_KIJITSU";
inline constexpr char NONYU_BASYO[] = "**NONYU_BASYO";
inline constexpr char SHIHARAI_JOKEN[] = "**SHIHARAI_JOKEN";
inline constexpr char BIKOU1[] = "**BIKOU1";
inline constexpr char BIKOU2[] = "**BIKOU2";
inline constexpr char BIKOU3[] = "**BIKOU3";
inline constexpr char BIKOU4[] = "**BIKOU4";
inline constexpr char BIKOU5[] = "**BIKOU5";
inline constexpr char BIKOU6[] = "**BIKOU6";

// Company block.
inline constexpr char KAISYA[] = "**KAISYA";
inline constexpr char DAIHYOSYA[] = "**DAIHYOSYA";
inline constexpr char ADDRESS[] = "**ADDRESS";   // "〒" + postal code + " " + address
inline constexpr char TELFAX[] = "**TELFAX";     // "TEL " + tel + " FAX " + fax
inline constexpr char MAIL[] = "**MAIL";         // "E-mail " + mail
inline constexpr char URL[] = "**URL";
inline constexpr char TOUROKU_NO[] = "**TOUROKU_NO";  // invoice registration number, empty when none
inline constexpr char SYAIN[] = "**SYAIN";
inline constexpr char SYAIN_TEL[] = "**SYAIN_TEL";
inline constexpr char SYAIN_MAIL[] = "**SYAIN_MAIL";
inline constexpr char FURIKOMISAKI1[] = "**FURIKOMISAKI1";
inline constexpr char FURIKOMISAKI2[] = "**FURIKOMISAKI2";
inline constexpr char FURIKOMISAKI3[] = "**FURIKOMISAKI3";

// Breakdown sheet "内訳" header: the group heading, and the cover values
// repeated (linked to the cover cells when the cover has them).
inline constexpr char MIDASHI[] = "**MIDASHI";

}  // namespace molvik::markers
