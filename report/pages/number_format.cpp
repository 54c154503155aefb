/*
 * Turns a spreadsheet number format code into display text in two stages: parse() splits the code
 * into sections and tokenises each into literals, placeholders, point, commas, percent, text and
 * date codes with an optional colour. formatNumber() and formatText() then pick one section by the
 * value's sign or kind and hand it to number(), dateTime() or general(). Each call parses the code
 * afresh.
 */
#include "report/pages/number_format.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <cmath>
#include <vector>

namespace molvik::pages {
namespace {

enum class Kind { Literal, Digit, Point, Comma, Percent, Text, Date, AmPm };

struct Token {
    Kind kind;
    QString text;   // literal text, the placeholder character or the date code
};

struct Section {
    std::vector<Token> tokens;
    std::optional<Rgb> color;
    bool general = false;
    bool hasText() const
    {
        for (const Token& t : tokens)
            if (t.kind == Kind::Text)
                return true;
        return false;
    }
    bool isDate() const
    {
        for (const Token& t : tokens)
            if (t.kind == Kind::Date || t.kind == Kind::AmPm)
                return true;
        return false;
    }
};

// Matches either the English name in any case or the Japanese name exactly; anything else in
// brackets, such as a currency, yields no colour.
std::optional<Rgb> colorNamed(const QString& name)
{
    struct Named {
        const char16_t* english;
        const char16_t* japanese;
        Rgb rgb;
    };
    static const Named names[] = {
        {u"black", u"黒", 0x000000}, {u"blue", u"青", 0x0000FF},    {u"cyan", u"水", 0x00FFFF},
        {u"green", u"緑", 0x00FF00}, {u"magenta", u"紫", 0xFF00FF}, {u"red", u"赤", 0xFF0000},
        {u"white", u"白", 0xFFFFFF}, {u"yellow", u"黄", 0xFFFF00},
    };
    const QString lower = name.toLower();
    for (const Named& n : names)
        if (lower == QStringView(n.english) || name == QStringView(n.japanese))
            return n.rgb;
    return std::nullopt;
}

// Splits at semicolons outside double quotes and not after a backslash; escape pairs and quotes
// stay in the text for parseSection. An empty code still gives one empty section, and a trailing
// semicolon gives an empty last one.
std::vector<QString> splitSections(const QString& code)
{
    std::vector<QString> sections(1);
    bool quoted = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == u'"')
            quoted = !quoted;
        if (!quoted && c == u'\\' && i + 1 < code.size()) {
            sections.back() += c;
            sections.back() += code.at(++i);
            continue;
        }
        if (!quoted && c == u';') {
            sections.emplace_back();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

Section parseSection(const QString& s)
{
    Section section;
    const QString trimmed = s.trimmed();
    // General is checked on the trimmed text, but tokens below are read from the untrimmed text,
    // so surrounding spaces become literals.
    if (trimmed.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0 || trimmed == QStringLiteral("G/標準")) {
        section.general = true;
        return section;
    }
    auto& tokens = section.tokens;
    const auto literal = [&tokens](const QString& text) {
        if (!tokens.empty() && tokens.back().kind == Kind::Literal)
            tokens.back().text += text;
        else
            tokens.push_back({Kind::Literal, text});
    };
    bool seenPoint = false;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const QChar lower = c.toLower();
        // An unclosed quote takes the rest of the section as literal text.
        if (c == u'"') {
            const int end = s.indexOf(u'"', i + 1);
            literal(s.mid(i + 1, (end < 0 ? s.size() : end) - i - 1));
            i = end < 0 ? s.size() : end;
        } else if (c == u'\\' && i + 1 < s.size()) {
            literal(s.at(++i));
        } else if (c == u'_' && i + 1 < s.size()) {
            ++i;
            literal(QStringLiteral(" "));
        } else if (c == u'*' && i + 1 < s.size()) {
            ++i;
        } else if (c == u'[') {
            const int end = s.indexOf(u']', i + 1);
            const QString inside = s.mid(i + 1, (end < 0 ? s.size() : end) - i - 1);
            i = end < 0 ? s.size() : end;
            if (const auto color = colorNamed(inside))
                section.color = color;
            else if (inside.startsWith(u'$'))
                literal(inside.mid(1).section(u'-', 0, 0));
        } else if (c == u'0' || c == u'#' || c == u'?') {
            tokens.push_back({Kind::Digit, QString(c)});
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
            tokens.push_back({Kind::Point, QString(c)});
        } else if (c == u',') {
            tokens.push_back({Kind::Comma, QString(c)});
        } else if (c == u'%') {
            tokens.push_back({Kind::Percent, QString(c)});
        } else if (c == u'@') {
            tokens.push_back({Kind::Text, QString(c)});
        } else if (s.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            tokens.push_back({Kind::AmPm, QStringLiteral("AM/PM")});
            i += 4;
        } else if (s.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            tokens.push_back({Kind::AmPm, QStringLiteral("A/P")});
            i += 2;
        } else if (QStringLiteral("ymdhsgea").contains(lower)) {
            int end = i + 1;
            while (end < s.size() && s.at(end).toLower() == lower)
                ++end;
            const QString run = s.mid(i, end - i).toLower();
            if (lower == u'a' && run.size() < 3)
                literal(s.mid(i, end - i));
            else
                tokens.push_back({Kind::Date, run});
            i = end - 1;
        } else {
            literal(c);
        }
    }
    return section;
}

std::vector<Section> parse(const QString& code)
{
    std::vector<Section> sections;
    for (const QString& s : splitSections(code))
        sections.push_back(parseSection(s));
    return sections;
}

// The digits of |v| rounded half away from zero to `decimals` places, as
// integer and fraction digits; 15 significant digits as a spreadsheet keeps.
std::pair<QString, QString> decimalDigits(double v, int decimals)
{
    // Zero short-circuits to an empty integer and an all-zero fraction, the same shape a value
    // below 1 gets.
    if (v == 0)
        return {QString(), QString(decimals, u'0')};
    // Scientific form with 14 decimals gives exactly 15 significant digits. For 123.456 at 2
    // places: digits 123456000000000, exponent 2, point 3, kept 12345, next digit 6 rounds up to
    // 12346, giving 123 and 46.
    const QString e = QString::number(std::fabs(v), 'e', 14);   // d.dddddddddddddde±x
    QString digits = e.left(1) + e.mid(2, 14);
    const int exponent = e.mid(e.indexOf(u'e') + 1).toInt();
    int point = exponent + 1;   // digits before the point
    // Below 0.1 the point lies left of the first digit; zeros are prepended so point becomes 0,
    // e.g. 0.00123 gives 00123… with point 0.
    if (point < 0) {
        digits.prepend(QString(-point, u'0'));
        point = 0;
    }
    if (digits.size() < point + decimals + 1)
        digits.append(QString(point + decimals + 1 - digits.size(), u'0'));
    QString kept = digits.left(point + decimals);
    if (digits.at(point + decimals) >= u'5') {
        int i = kept.size() - 1;
        for (; i >= 0; --i) {
            if (kept[i] == u'9') {
                kept[i] = u'0';
            } else {
                kept[i] = QChar(kept[i].unicode() + 1);
                break;
            }
        }
        // Carry out of the top digit, e.g. 9.996 at 2 places: 999 becomes 000, then 1000 with
        // point 2, giving 10 and 00.
        if (i < 0) {
            kept.prepend(u'1');
            ++point;
        }
    }
    QString integer = kept.left(point);
    // Leading zeros are stripped, so a value below 1 yields an empty integer part; callers supply
    // any 0 they need.
    while (integer.startsWith(u'0'))
        integer.remove(0, 1);
    return {integer, kept.mid(point)};
}

// Very large or small magnitudes go scientific with trailing zeros trimmed (1.50000E+12 becomes
// 1.5E+12); others get ten digits less the integer digits as decimals, e.g. 1234.5678912 shows
// 1234.567891.
QString general(double v)
{
    if (v == 0)
        return QStringLiteral("0");
    const double a = std::fabs(v);
    if (a >= 1e11 || a < 1e-9)
        return QString::number(v, 'E', 5).replace(QRegularExpression(QStringLiteral("\\.?0+E")), QStringLiteral("E"));
    const int integerDigits = a < 1 ? 1 : int(std::floor(std::log10(a))) + 1;
    const auto [integer, fraction] = decimalDigits(v, std::max(0, 10 - integerDigits));
    QString text = integer.isEmpty() ? QStringLiteral("0") : integer;
    QString f = fraction;
    while (f.endsWith(u'0'))
        f.chop(1);
    if (!f.isEmpty())
        text += u'.' + f;
    return v < 0 && text != QStringLiteral("0") ? u'-' + text : text;
}

QString number(const Section& section, double v)
{
    const auto& tokens = section.tokens;
    // Commas between integer placeholders group; commas after the last
    // integer placeholder divide by a thousand each.
    int lastIntegerDigit = -1, firstDigit = -1;
    int pointAt = -1;
    for (int i = 0; i < int(tokens.size()); ++i) {
        if (tokens[size_t(i)].kind == Kind::Point)
            pointAt = i;
        if (tokens[size_t(i)].kind == Kind::Digit) {
            if (firstDigit < 0)
                firstDigit = i;
            if (pointAt < 0)
                lastIntegerDigit = i;
        }
    }
    bool grouping = false;
    std::vector<bool> commaShown(tokens.size(), false);
    for (int i = 0; i < int(tokens.size()); ++i) {
        if (tokens[size_t(i)].kind != Kind::Comma)
            continue;
        // In #,##0 the comma at index 1 lies between digits 0 and 4 and turns grouping on; in 0,
        // the comma follows the last integer digit and divides by 1000. Any other comma prints as
        // itself.
        if (firstDigit >= 0 && i > firstDigit && i < lastIntegerDigit)
            grouping = true;
        else if (lastIntegerDigit >= 0 && i > lastIntegerDigit && (pointAt < 0 || i < pointAt))
            v /= 1000;
        else
            commaShown[size_t(i)] = true;
    }
    int integerPlaces = 0, decimals = 0;
    for (int i = 0; i < int(tokens.size()); ++i) {
        const Token& t = tokens[size_t(i)];
        // Each % multiplies by 100, so 0.5 under 0% shows 50 and %% multiplies by 10000.
        if (t.kind == Kind::Percent)
            v *= 100;
        if (t.kind == Kind::Digit)
            (pointAt >= 0 && i > pointAt ? decimals : integerPlaces) += 1;
    }
    const auto [integer, fraction] = decimalDigits(v, decimals);
    // Index of the last significant decimal, -1 when every decimal rounded to 0; # decimals past
    // it print nothing.
    int lastNonZero = int(fraction.size()) - 1;
    while (lastNonZero >= 0 && fraction.at(lastNonZero) == u'0')
        --lastNonZero;

    bool hasZeroDecimal = false, hasQuestionDecimal = false;
    for (int i = pointAt + 1; pointAt >= 0 && i < int(tokens.size()); ++i)
        if (tokens[size_t(i)].kind == Kind::Digit) {
            hasZeroDecimal = hasZeroDecimal || tokens[size_t(i)].text == u"0";
            hasQuestionDecimal = hasQuestionDecimal || tokens[size_t(i)].text == u"?";
        }
    QString out;
    const int length = int(integer.size());
    // Emits integer digit p, a negative p padding with 0, and when grouping a comma whenever a
    // multiple of three digits remains to its right: 1234567 gives 1,234,567.
    const auto emitDigit = [&](int p) {
        out += p >= 0 ? integer.at(p) : QChar(u'0');
        const int right = length - 1 - p;
        if (grouping && right > 0 && right % 3 == 0)
            out += u',';
    };
    int integerIndex = 0, decimalIndex = 0;
    for (int i = 0; i < int(tokens.size()); ++i) {
        const Token& t = tokens[size_t(i)];
        switch (t.kind) {
        case Kind::Literal:
            out += t.text;
            break;
        case Kind::Comma:
            if (commaShown[size_t(i)])
                out += u',';
            break;
        case Kind::Percent:
            out += u'%';
            break;
        case Kind::Point:
            // No decimal shown, no point (LibreOffice's way; Excel keeps it).
            if (lastNonZero >= 0 || hasZeroDecimal || hasQuestionDecimal)
                out += u'.';
            break;
        case Kind::Text:
            break;
        case Kind::Date:
        case Kind::AmPm:
            out += t.text;
            break;
        case Kind::Digit:
            if (pointAt < 0 || i < pointAt) {
                // Placeholders align from the right: 1234567 under #,##0 has 4 places, so the
                // first maps to position 3 and the loop before it emits the overflow digits 0..2.
                // For 5 under 000 positions are -2, -1, 0, giving 005.
                const int position = length - integerPlaces + integerIndex;
                if (integerIndex == 0)
                    for (int p = 0; p < position; ++p)
                        emitDigit(p);
                if (position >= 0)
                    emitDigit(position);
                else if (t.text == u"0")
                    emitDigit(position);
                else if (t.text == u"?")
                    out += u' ';
                ++integerIndex;
            } else {
                const int d = decimalIndex++;
                // Decimals up to the last nonzero one always print; after it 0 prints the zero, ?
                // a space, # nothing, so 1.5 under 0.## gives 1.5.
                if (d <= lastNonZero || t.text == u"0")
                    out += fraction.at(d);
                else if (t.text == u"?")
                    out += u' ';
            }
            break;
        }
    }
    return out;
}

// Eras are listed newest first, so the first whose start is not after the date wins; the year
// counts from 1 in the start's calendar year, so 2020-03-01 is 令和 2. Length 1 gives the letter, 2
// the first character, more the full name.
QString eraName(const QDate& date, int length, int* year)
{
    struct Era {
        QDate start;
        const char16_t* letter;
        const char16_t* first;
        const char16_t* name;
    };
    static const Era eras[] = {
        {QDate(2019, 5, 1), u"R", u"令", u"令和"},  {QDate(1989, 1, 8), u"H", u"平", u"平成"},
        {QDate(1926, 12, 25), u"S", u"昭", u"昭和"}, {QDate(1912, 7, 30), u"T", u"大", u"大正"},
        {QDate(1868, 1, 1), u"M", u"明", u"明治"},
    };
    for (const Era& era : eras) {
        if (date >= era.start) {
            *year = date.year() - era.start.year() + 1;
            return QString::fromUtf16(length == 1 ? era.letter : length == 2 ? era.first : era.name);
        }
    }
    *year = date.year();
    return QString();
}

// Serial dates count days from 1899-12-30 with the fraction as time of day: 1.25 is 1899-12-31
// 06:00. A fraction that rounds to a full day rolls into the next date at 00:00:00.
QString dateTime(const Section& section, double v)
{
    const double days = std::floor(v);
    int seconds = int(std::lround((v - days) * 86400));
    QDate date = QDate(1899, 12, 30).addDays(qint64(days));
    if (seconds >= 86400) {
        seconds -= 86400;
        date = date.addDays(1);
    }
    const QTime time = QTime(0, 0).addSecs(seconds);
    bool twelveHour = false;
    for (const Token& t : section.tokens)
        if (t.kind == Kind::AmPm)
            twelveHour = true;
    static const char16_t* const weekdays[] = {u"月", u"火", u"水", u"木", u"金", u"土", u"日"};
    const auto pad = [](int n, int width) { return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')); };
    QString out;
    const auto& tokens = section.tokens;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind == Kind::AmPm) {
            const bool pm = time.hour() >= 12;
            out += t.text == u"A/P" ? (pm ? QStringLiteral("P") : QStringLiteral("A"))
                                    : (pm ? QStringLiteral("PM") : QStringLiteral("AM"));
            continue;
        }
        if (t.kind != Kind::Date) {
            out += t.text;
            continue;
        }
        const QChar c = t.text.at(0);
        const int n = int(t.text.size());
        if (c == u'y') {
            out += n <= 2 ? pad(date.year() % 100, 2) : QString::number(date.year());
        } else if (c == u'm') {
            // m means minutes when the nearest date code before it is an hour or the nearest after
            // it is seconds, so h:mm and mm:ss show minutes while yyyy/m/d shows the month; mmm
            // and mmmm use C-locale English names and mmmmm their first letter.
            bool minutes = false;
            for (size_t j = i; j-- > 0;)
                if (tokens[j].kind == Kind::Date) {
                    minutes = tokens[j].text.startsWith(u'h');
                    break;
                }
            for (size_t j = i + 1; j < tokens.size() && !minutes; ++j)
                if (tokens[j].kind == Kind::Date) {
                    minutes = tokens[j].text.startsWith(u's');
                    break;
                }
            if (minutes)
                out += n >= 2 ? pad(time.minute(), 2) : QString::number(time.minute());
            else if (n <= 2)
                out += n == 2 ? pad(date.month(), 2) : QString::number(date.month());
            else
                out += QLocale::c().monthName(date.month(), n == 3 ? QLocale::ShortFormat : QLocale::LongFormat)
                           .left(n == 5 ? 1 : -1);
        } else if (c == u'd') {
            if (n <= 2)
                out += n == 2 ? pad(date.day(), 2) : QString::number(date.day());
            else
                out += QLocale::c().dayName(date.dayOfWeek(), n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
        } else if (c == u'a') {
            out += QString::fromUtf16(weekdays[date.dayOfWeek() - 1]);
            if (n >= 4)
                out += QStringLiteral("曜日");
        } else if (c == u'h') {
            int hour = time.hour();
            // Any AM/PM or A/P token switches hours to 1..12, with 0 and 12 both shown as 12.
            if (twelveHour)
                hour = hour % 12 == 0 ? 12 : hour % 12;
            out += n >= 2 ? pad(hour, 2) : QString::number(hour);
        } else if (c == u's') {
            out += n >= 2 ? pad(time.second(), 2) : QString::number(time.second());
        } else if (c == u'g') {
            int year = 0;
            out += eraName(date, n, &year);
        } else if (c == u'e') {
            int year = 0;
            eraName(date, 1, &year);
            out += n >= 2 ? pad(year, 2) : QString::number(year);
        }
    }
    return out;
}

}  // namespace

FormattedValue formatNumber(double value, const QString& code)
{
    std::vector<Section> sections = parse(code);
    // Text sections at the end are dropped while another section remains; a code left with only a
    // text section, or an empty code, formats as General.
    while (!sections.empty() && sections.size() > 1 && sections.back().hasText())
        sections.pop_back();
    if (sections.empty() || (sections.size() == 1 && sections[0].hasText()) || code.isEmpty())
        return {general(value), std::nullopt};
    const Section* section = &sections[0];
    bool sign = value < 0;
    // A negative value under a second section shows without its minus, since that section writes
    // its own sign; zero takes the third section when one exists.
    if (value < 0 && sections.size() >= 2) {
        section = &sections[1];
        sign = false;
    } else if (value == 0 && sections.size() >= 3) {
        section = &sections[2];
    }
    if (section->general)
        return {general(sign ? value : std::fabs(value)), section->color};
    if (section->isDate())
        return {dateTime(*section, value), section->color};
    // Numbers are formatted from their magnitude and the minus is added only if a nonzero digit
    // shows, so -0.001 under 0.00 prints 0.00.
    QString text = number(*section, std::fabs(value));
    if (sign) {
        bool nonZero = false;
        for (const QChar c : text)
            nonZero = nonZero || (c.isDigit() && c != u'0');
        if (nonZero)
            text.prepend(u'-');
    }
    return {text, section->color};
}

FormattedValue formatText(const QString& text, const QString& code)
{
    const std::vector<Section> sections = parse(code);
    const Section* section = nullptr;
    // A fourth section is the text section whatever it holds; otherwise the first section with @
    // is used. Tokens other than @ print their own text.
    if (sections.size() >= 4)
        section = &sections[3];
    else
        for (const Section& s : sections)
            if (s.hasText()) {
                section = &s;
                break;
            }
    if (!section)
        return {text, std::nullopt};
    QString out;
    for (const Token& t : section->tokens)
        out += t.kind == Kind::Text ? text : t.text;
    return {out, section->color};
}

}  // namespace molvik::pages
