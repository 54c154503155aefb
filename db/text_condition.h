#pragma once

#include "db/firebird.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace molvik {

// How a text condition compares a column with the typed text.
enum class TextMatch {
    Contains,   // the column holds the text somewhere
    Is,         // the column is the text
    IsNot,      // the column is not the text (NULL never passes)
    Prefix,     // the column starts with the text
};

// Which forms of the typed text a condition looks for.
enum class TextForms {
    AsTyped,       // the text alone
    ThreeWidths,   // the text, its full-width and its half-width form
};

// One text test on one column, safe on any stored CP932 text.
//
// The server's string functions (LIKE, CONTAINING, UPPER, ...) fail for the
// whole statement on a row holding an IBM extension character such as 髙,
// and take all NEC special characters for one (㈱ would match ①). So the
// SQL test compares CP932 bytes (CHARACTER SET OCTETS, parameters bound as
// bytes) and only narrows: a byte match may start inside a two-byte
// character, so each candidate row must be checked again with accepts() on
// its decoded value. Together they never fail and never confuse characters.
//
//   TextCondition item(QStringLiteral("MS.KOMOKU_NAME"), TextMatch::Contains, typed, TextForms::ThreeWidths);
//   sql += QStringLiteral("AND ") + item.sql(params);
//   ... for each row read: keep it only when item.accepts(value).
//
// With several forms, Contains, Is and Prefix pass when the column matches
// any form; IsNot passes when it differs from all of them. An empty text
// tests for NULL or empty (Contains, Is, Prefix) or for neither (IsNot).
// The column is any text column of at most 200 characters (400 bytes).
class TextCondition {
public:
    TextCondition(QString column, TextMatch match, const QString& text, TextForms forms = TextForms::AsTyped);

    // The test as a SQL condition on the column (parenthesised, followed by
    // a space, no leading AND); its parameters are appended to `params`.
    QString sql(Params& params) const;
    // The exact test on a value read back (NULL is an invalid QVariant).
    bool accepts(const QVariant& value) const;

    const QString& column() const { return column_; }
    TextMatch match() const { return match_; }
    const QStringList& forms() const { return forms_; }

private:
    QString column_;
    TextMatch match_;
    QStringList forms_;   // distinct, the text as typed first
};

// The forms of `text` a ThreeWidths condition looks for: as typed, full-width
// and half-width, each once.
QStringList threeWidthForms(const QString& text);

}  // namespace molvik
