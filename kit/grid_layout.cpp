/*
 * Saves and restores a grid's column layout as a CP932 text file. The file holds a signature line,
 * then one tab-separated line per column with field, width, visibility flag and title. save writes
 * through escaped and a QSaveFile. load reads through parse and unescaped, then merges the entries
 * into the designed columns, so only order, width, visibility and title come from the file.
 * GRID_COLWIDTH_CONTROL stands apart and only narrows one stretch column.
 */
#include "kit/grid_layout.h"

#include "common/cp932.h"
#include "common/error.h"
#include "db/dataset_model.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace molvik {

namespace {

// First line of every layout file; a file without it is not ours.
constexpr QStringView kSignature = u"MOLVIK GRID LAYOUT 1";

// Tabs separate a line's parts and titles may hold line breaks, so both are
// written as backslash escapes.
QString escaped(const QString& text)
{
    QString result;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\': result += QStringLiteral("\\\\"); break;
        case u'\t': result += QStringLiteral("\\t"); break;
        case u'\n': result += QStringLiteral("\\n"); break;
        case u'\r': result += QStringLiteral("\\r"); break;
        default: result += c;
        }
    }
    return result;
}

std::optional<QString> unescaped(const QString& text)
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\') {
            result += text[i];
            continue;
        }
        // A backslash at the very end, or one before anything other than a backslash, t, n or r,
        // makes the whole text invalid.
        if (++i == text.size())
            return std::nullopt;
        switch (text[i].unicode()) {
        case u'\\': result += u'\\'; break;
        case u't': result += u'\t'; break;
        case u'n': result += u'\n'; break;
        case u'r': result += u'\r'; break;
        default: return std::nullopt;
        }
    }
    return result;
}

struct SavedColumn {
    QString field;
    int width = 0;
    bool visible = true;
    QString title;
};

std::optional<std::vector<SavedColumn>> parse(const QString& text)
{
    QStringList lines = text.split(u'\n');
    // A final newline leaves an empty last element, which is dropped so it is not read as a
    // malformed column line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty() || lines.takeFirst() != kSignature)
        return std::nullopt;
    std::vector<SavedColumn> saved;
    for (const QString& line : lines) {
        const QStringList parts = line.split(u'\t');
        // A single bad line rejects the whole file, so a damaged layout is ignored rather than
        // half applied.
        if (parts.size() != 4)
            return std::nullopt;
        SavedColumn column;
        bool widthRead = false;
        column.width = parts[1].toInt(&widthRead);
        const std::optional<QString> field = unescaped(parts[0]);
        const std::optional<QString> title = unescaped(parts[3]);
        // The visibility flag must be exactly "1" or "0", and a negative width is refused.
        if (!field || !title || !widthRead || column.width < 0 || (parts[2] != u"1" && parts[2] != u"0"))
            return std::nullopt;
        column.field = *field;
        column.visible = parts[2] == u"1";
        column.title = *title;
        saved.push_back(std::move(column));
    }
    return saved;
}

}  // namespace

GridLayoutFile::GridLayoutFile(QString folder, QString name) : folder_(std::move(folder)), name_(std::move(name)) {}

QString GridLayoutFile::path() const
{
    return QDir(folder_).filePath(name_ + QStringLiteral(".grd"));
}

bool GridLayoutFile::exists() const
{
    return QFileInfo(path()).isFile();
}

std::optional<std::vector<GridColumn>> GridLayoutFile::load(const std::vector<GridColumn>& designed) const
{
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<std::vector<SavedColumn>> saved;
    try {
        saved = parse(cp932::decode(file.readAll()));
    } catch (const Error&) {
        return std::nullopt;
    }
    if (!saved)
        return std::nullopt;

    std::vector<GridColumn> columns;
    std::vector<bool> used(designed.size(), false);
    for (const SavedColumn& entry : *saved) {
        for (size_t i = 0; i < designed.size(); ++i) {
            // Each designed column is matched at most once, so repeated fields take the designed
            // copies in order. For example, designed A, B, C and saved C, A, X give C, A, then B
            // appended, and X is dropped.
            if (used[i] || designed[i].field != entry.field)
                continue;
            used[i] = true;
            GridColumn column = designed[i];
            column.width = entry.width;
            column.visible = entry.visible;
            column.title = entry.title;
            columns.push_back(std::move(column));
            break;
        }
    }
    for (size_t i = 0; i < designed.size(); ++i) {
        if (!used[i])
            columns.push_back(designed[i]);
    }
    return columns;
}

bool GridLayoutFile::save(const std::vector<GridColumn>& columns) const
{
    // Only the last folder level is created, so a missing parent folder makes this return false.
    if (folder_.isEmpty() || (!QDir(folder_).exists() && !QDir().mkdir(folder_)))
        return false;
    QString text = kSignature.toString() + u'\n';
    for (const GridColumn& column : columns) {
        text += escaped(column.field) + u'\t' + QString::number(column.width) + u'\t'
              + (column.visible ? u'1' : u'0') + u'\t' + escaped(column.title) + u'\n';
    }
    try {
        // An Error from encoding ends in false, like any other failure here.
        const QByteArray bytes = cp932::encode(text);
        QSaveFile file(path());
        // QSaveFile replaces the old file only on commit, so a failed write leaves the previous
        // layout in place.
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    } catch (const Error&) {
        return false;
    }
}

bool GRID_COLWIDTH_CONTROL(std::vector<GridColumn>& columns, const QString& stretchField, int margin,
                           int gridWidth, int scrollBarWidth)
{
    GridColumn* stretch = nullptr;
    int room = gridWidth - scrollBarWidth - margin;
    for (GridColumn& column : columns) {
        // Only the first column showing stretchField is the stretch column, whether visible or
        // not. Other columns take room only when visible.
        if (!stretch && column.field == stretchField)
            stretch = &column;
        else if (column.visible)
            room -= column.width + margin;
    }
    // For example, a grid of 800 with a scroll bar of 20 and a margin of 2 leaves 778. Other
    // columns of 300 and 200 take 302 and 202, leaving 274. A stretch column 400 wide becomes 274,
    // while one 250 wide is left alone.
    if (!stretch || room <= 0 || room >= stretch->width)
        return false;
    stretch->width = room;
    return true;
}

}  // namespace molvik
