/*
 * Builds postal-code test data in the nationwide file's format. generatedZipLines makes synthetic
 * entries. nationwideLine turns one entry into a CP932 CSV line, nationwideFile concatenates them,
 * and writeBytes saves the bytes.
 */
#include "testsupport/nationwide_zip_file.h"

#include "common/cp932.h"

#include <QFile>
#include <QStringList>

namespace molvik::test {

QByteArray nationwideLine(const ZipLine& line)
{
    const QString quoted = QStringLiteral("\"%1\"");
    // The first and last six fields are unquoted. The second is the first three digits of the code
    // padded with two spaces. The three kana fields are the same on every line.
    const QStringList fields{QStringLiteral("01101"),
                             quoted.arg(line.code.left(3) + QStringLiteral("  ")),
                             quoted.arg(line.code),
                             quoted.arg(QStringLiteral("ﾎｯｶｲﾄﾞｳ")),
                             quoted.arg(QStringLiteral("ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ")),
                             quoted.arg(QStringLiteral("ｲｶﾆｹｲｻｲｶﾞﾅｲﾊﾞｱｲ")),
                             quoted.arg(line.prefecture),
                             quoted.arg(line.city),
                             quoted.arg(line.town),
                             QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                             QStringLiteral("0"), QStringLiteral("0")};
    // Encoded as a whole, including the CR LF ending.
    return cp932::encode(fields.join(QLatin1Char(',')) + QStringLiteral("\r\n"));
}

QByteArray nationwideFile(const std::vector<ZipLine>& lines)
{
    QByteArray file;
    for (const ZipLine& line : lines)
        file += nationwideLine(line);
    return file;
}

std::vector<ZipLine> generatedZipLines(int count)
{
    const QString prefectures[] = {QStringLiteral("北海道"), QStringLiteral("青森県"), QStringLiteral("東京都"),
                                   QStringLiteral("神奈川県"), QStringLiteral("大阪府"), QStringLiteral("鹿児島県")};
    std::vector<ZipLine> lines;
    lines.reserve(size_t(count));
    // Loops on i until count entries exist. Continued towns add two entries for one i, so i ends
    // below count.
    for (int i = 0; int(lines.size()) < count; ++i) {
        // 10000 + 7i, zero-padded to seven digits: i = 3 gives "0010021".
        const QString code = QStringLiteral("%1").arg(10000 + i * 7, 7, 10, QLatin1Char('0'));
        // The prefecture changes every 1000 values of i and cycles through the six.
        const QString prefecture = prefectures[(i / 1000) % 6];
        // A new city every 50 values of i: i = 120 gives city number 3.
        const QString city = QStringLiteral("第%1市中央区").arg(i / 50 + 1);
        // i = 9, 19, … give two entries sharing one code, the town split inside its brackets.
        if (i % 10 == 9) {
            lines.push_back({code, prefecture, city, QStringLiteral("本町（１丁目～３丁目、旭ヶ丘、")});
            // The second half is skipped when it would exceed count: count 10 ends with only the
            // first half for i = 9.
            if (int(lines.size()) < count)
                lines.push_back({code, prefecture, city, QStringLiteral("緑ヶ丘）")});
        } else {
            lines.push_back({code, prefecture, city, QStringLiteral("町域%1番").arg(i)});
        }
    }
    return lines;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // True only if the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace molvik::test
