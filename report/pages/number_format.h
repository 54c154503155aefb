#pragma once

#include "report/pages/page.h"

#include <QString>

#include <optional>

namespace molvik::pages {

// What a cell shows for a value under a spreadsheet number format code:
// the text and the colour a section names ("[Red]", "[赤]"), if any.
struct FormattedValue {
    QString text;
    std::optional<Rgb> color;
};

// Formats a number as a spreadsheet shows it: sections for positive,
// negative, zero and text; digit placeholders 0 # ?, grouping, decimals,
// scaling commas and percent; literal text in quotes or after a backslash;
// "_x" spacing; colours; dates and times on the 1900 date system
// (yyyy m d h mm ss, aaa weekdays, ggg e eras). An empty code or "General"
// gives the shortest plain form.
FormattedValue formatNumber(double value, const QString& code);

// Text under the format's text section ("@" stands for the text); text
// passes through unchanged when the format has none.
FormattedValue formatText(const QString& text, const QString& code);

}  // namespace molvik::pages
