#pragma once

#include <QString>

// Labels for the item numbering of breakdown lines. n counts from 1; a
// number outside a series' range gives an empty text, never an error.
namespace molvik {

QString ToA(int n);          // A … Z, AA … YY (spreadsheet column names up to 675)
QString ToAs(int n);         // the same in lower case
QString ToKANA(int n);       // ア … ン, アア … (46 a round, up to 2115)
QString ToKANAs(int n);      // the same in half-width katakana
QString ToRoma(int n);       // Ⅰ … Ⅸ, Ⅹ, ⅠⅠ … ⅨⅨ (up to 99)
QString ToRomas(int n);      // the same in small Roman numerals
QString ToSuKakko(int n);    // "(n)"
QString ToSuKakko2(int n);   // "[n]"

}  // namespace molvik
