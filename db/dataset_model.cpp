/*
 * Adapts a ClientDataset to Qt's table model for a grid. Each column is resolved once to a dataset
 * field index; data() formats the stored value by field type and column format, and setData()
 * parses typed text back, moves the dataset's cursor, opens an edit and sets the value, so the
 * dataset's hooks and change log see it. The dataset reports row insertions and removals after
 * making them, so the handlers record a pending shift that datasetRow() uses to map the view's old
 * row numbers while begin/end notifications run. A layout reset resolves the fields again and
 * recounts the rows. Errors from parsing, hooks or fetching are kept in lastError_.
 */
#include "db/dataset_model.h"

#include "common/display_format.h"
#include "common/money.h"
#include "db/dataset.h"

#include <QDate>
#include <QDateTime>
#include <QSize>
#include <QTime>

#include <optional>

namespace molvik {

namespace {

bool isNumber(FieldType type)
{
    // Only decides the default alignment in data(): Integer and Money go right, every other type
    // left.
    return type == FieldType::Integer || type == FieldType::Money;
}

// The grid has no text form for these; they are shown but never typed.
bool isTextEditable(FieldType type)
{
    return type != FieldType::Boolean && type != FieldType::Bytes;
}

// Used only when the column gives no format, and only by the date and time cases of formatted().
QString defaultFormat(FieldType type)
{
    switch (type) {
    case FieldType::Date:
        return QStringLiteral("yyyy/MM/dd");
    case FieldType::Timestamp:
        return QStringLiteral("yyyy/MM/dd hh:mm:ss");
    case FieldType::Time:
        return QStringLiteral("hh:mm:ss");
    default:
        return {};
    }
}

QString formatted(const QVariant& value, FieldType type, const QString& format)
{
    // A null value shows as empty text whatever the type.
    if (!value.isValid())
        return {};
    // Only the Date, Timestamp and Time cases read dateFormat; Money and Integer take the column
    // format as given.
    const QString dateFormat = format.isEmpty() ? defaultFormat(type) : format;
    switch (type) {
    case FieldType::Money:
        return formatMoney(value.value<Money>(), format);
    case FieldType::Integer:
        // Without a format an Integer is plain digits (1234 shows as "1234"); with one it goes
        // through the money formatter, so the same number formats apply to both types.
        return format.isEmpty() ? QString::number(value.toLongLong())
                                : formatMoney(Money::fromInt(value.toLongLong()), format);
    case FieldType::Date:
        return value.toDate().toString(dateFormat);
    case FieldType::Timestamp:
        return value.toDateTime().toString(dateFormat);
    case FieldType::Time:
        return value.toTime().toString(dateFormat);
    default:
        return value.toString();
    }
}

// Tries each format in turn; the column's own edit format comes first so
// that whatever the grid offered for editing reads back.
template <typename T>
std::optional<T> parseWith(const QString& text, const QString& editFormat, std::initializer_list<const char*> formats)
{
    if (!editFormat.isEmpty()) {
        // fromString gives an invalid value on a mismatch, which is what moves the search on to
        // the next format.
        const T value = T::fromString(text, editFormat);
        if (value.isValid())
            return value;
    }
    for (const char* format : formats) {
        const T value = T::fromString(text, QString::fromLatin1(format));
        if (value.isValid())
            return value;
    }
    return std::nullopt;
}

// Dates as users type them: "yyyy/M/d", or "M/d" in the current year.
std::optional<QDate> parseDate(const QString& text, const QString& editFormat)
{
    if (auto date = parseWith<QDate>(text, editFormat, {"yyyy/M/d"}))
        return date;
    // The second try prefixes the current year, so "3/15" becomes "<year>/3/15" and matches
    // "yyyy/M/d"; the edit format is not tried again here.
    const QString withYear = QString::number(QDate::currentDate().year()) + u'/' + text;
    return parseWith<QDate>(withYear, {}, {"yyyy/M/d"});
}

// The value to store for typed text; throws Error with the message to show.
QVariant parseTyped(const QString& typed, FieldType type, const QString& editFormat)
{
    // Text keeps the spaces the user typed; every other type is trimmed first. Empty text returns
    // a null QVariant, which clears the field.
    const QString text = type == FieldType::Text ? typed : typed.trimmed();
    if (text.isEmpty())
        return {};
    switch (type) {
    case FieldType::Money: {
        const std::optional<Money> number = Money::parse(text);
        if (!number)
            throw Error(QStringLiteral("数値を入力してください。"));
        return QVariant::fromValue(*number);
    }
    case FieldType::Integer: {
        const std::optional<Money> number = Money::parse(text);
        if (!number)
            throw Error(QStringLiteral("数値を入力してください。"));
        // Integers share the money grammar, so fractions are refused by checking for whole units:
        // "12" stores 12, "12.5" throws.
        if (number->units() % Money::kUnitsPerWhole != 0)
            throw Error(QStringLiteral("整数を入力してください。"));
        return qlonglong(number->units() / Money::kUnitsPerWhole);
    }
    case FieldType::Date:
        if (const auto date = parseDate(text, editFormat))
            return *date;
        throw Error(QStringLiteral("日付を入力してください。"));
    case FieldType::Timestamp:
        if (const auto stamp = parseWith<QDateTime>(text, editFormat, {"yyyy/M/d H:m:s", "yyyy/M/d H:m"}))
            return *stamp;
        // A date typed alone into a timestamp field becomes midnight of that day; the column's
        // edit format is not passed on because it is a timestamp format.
        if (const auto date = parseDate(text, {}))
            return date->startOfDay();
        throw Error(QStringLiteral("日時を入力してください。"));
    case FieldType::Time:
        if (const auto time = parseWith<QTime>(text, editFormat, {"H:m:s", "H:m"}))
            return *time;
        throw Error(QStringLiteral("時刻を入力してください。"));
    default:
        return text;
    }
}

}  // namespace

DatasetModel::DatasetModel(ClientDataset& dataset, std::vector<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), dataset_(dataset), columns_(std::move(columns))
{
    resolveFields();
    // Starting from the dataset's current count lets the model match the dataset without a reset.
    rows_ = dataset_.rowCount();
    connect(&dataset_, &ClientDataset::rowChanged, this, [this](int row) {
        // Checked against rows_, the count views know, and skipped with no columns, where
        // columnCount() - 1 would be -1.
        if (row >= 0 && row < rows_ && !columns_.empty())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(&dataset_, &ClientDataset::rowsInserted, this, &DatasetModel::onRowsInserted);
    connect(&dataset_, &ClientDataset::rowsRemoved, this, &DatasetModel::onRowsRemoved);
    connect(&dataset_, &ClientDataset::layoutReset, this, &DatasetModel::onLayoutReset);
}

void DatasetModel::resolveFields()
{
    fields_.clear();
    for (const GridColumn& column : columns_)
        fields_.push_back(dataset_.fieldIndex(column.field));
}

int DatasetModel::fieldOf(int column) const
{
    const int field = fields_[column];
    // The bound check makes an index resolved earlier count as absent once it reaches past the
    // dataset's current fields.
    return field < int(dataset_.fields().size()) ? field : -1;
}

int DatasetModel::datasetRow(int row) const
{
    // Insert of 2 rows at 5 (shift +2): old view row 5 is dataset row 7. Removal of 2 at 5 (shift
    // -2): view rows 5 and 6 give -1 and view row 7 gives dataset row 5.
    if (row < pendingFirst_ || pendingShift_ == 0)
        return row;
    if (pendingShift_ > 0)
        return row + pendingShift_;
    return row < pendingFirst_ - pendingShift_ ? -1 : row + pendingShift_;
}

QVariant DatasetModel::rawValue(int row, int field) const
{
    const int at = datasetRow(row);
    // Covers the -1 of a removed row, which then shows as empty.
    if (at < 0 || at >= dataset_.rowCount())
        return {};
    return dataset_.valueAt(at, field);
}

bool DatasetModel::isCell(const QModelIndex& index) const
{
    // Bounded by rows_ rather than the dataset's count, so that cells are judged by the rows views
    // know.
    return index.isValid() && index.model() == this && index.row() < rows_ && index.column() < columnCount();
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!isCell(index))
        return {};
    const int field = fieldOf(index.column());
    if (field < 0)
        return {};
    const GridColumn& column = columns_[index.column()];
    const FieldType type = dataset_.fields()[field].type;
    switch (role) {
    case Qt::DisplayRole:
        return formatted(rawValue(index.row(), field), type, column.displayFormat);
    case Qt::EditRole:
        return formatted(rawValue(index.row(), field), type, column.editFormat);
    case RawValueRole:
        return rawValue(index.row(), field);
    case Qt::TextAlignmentRole: {
        Qt::Alignment alignment = column.alignment;
        // A column's own alignment is kept; only a missing horizontal or vertical part is filled
        // in.
        if (!(alignment & Qt::AlignHorizontal_Mask))
            alignment |= isNumber(type) ? Qt::AlignRight : Qt::AlignLeft;
        if (!(alignment & Qt::AlignVertical_Mask))
            alignment |= Qt::AlignVCenter;
        return alignment.toInt();
    }
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumn& column = columns_[section];
    if (role == Qt::DisplayRole)
        return column.title;
    if (role == Qt::SizeHintRole)
        return QSize(column.width, 0);
    return {};
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    if (!isCell(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    const int field = fieldOf(index.column());
    if (field < 0 || columns_[index.column()].readOnly)
        return flags;
    const FieldDef& def = dataset_.fields()[field];
    // Computed fields, Boolean and Bytes fields, read-only columns and unknown fields all stay
    // uneditable.
    if (!def.computed && isTextEditable(def.type))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Cleared on every call so that lastError() always describes the latest call.
    lastError_.clear();
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = datasetRow(index.row());
    const int field = fieldOf(index.column());
    try {
        // An editor that already holds a value of the field's kind (a date
        // picker) hands it over as it is; text is read by the field's type.
        const QVariant stored = value.typeId() == QMetaType::QString
            ? parseTyped(value.toString(), dataset_.fields()[field].type, columns_[index.column()].editFormat)
            : value;
        // The cursor moves first; moving posts any edit in progress on another row, and an Error
        // from that post's hook is caught below. A row already in Edit or Insert takes the value
        // into its open buffer.
        if (dataset_.currentRow() != row)
            dataset_.setCurrentRow(row);
        if (dataset_.state() == DatasetState::Browse)
            dataset_.edit();
        dataset_.setValue(field, stored);
    } catch (const Error& error) {
        lastError_ = error.message();
        return false;
    }
    // A field-change hook may have set other fields of the row too.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

bool DatasetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && dataset_.canFetchMore();
}

void DatasetModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid())
        return;
    try {
        // A view's fetchMore has no result, so a failure is only recorded in lastError_.
        dataset_.fetchMore();
    } catch (const Error& error) {
        lastError_ = error.message();
    }
}

void DatasetModel::onRowsInserted(int first, int last)
{
    // The shift is set before beginInsertRows so that anything a view reads during it maps its old
    // row numbers; it is cleared before endInsertRows, after which view and dataset rows match one
    // to one.
    pendingFirst_ = first;
    pendingShift_ = last - first + 1;
    beginInsertRows({}, first, last);
    rows_ += pendingShift_;
    pendingShift_ = 0;
    endInsertRows();
}

void DatasetModel::onRowsRemoved(int first, int last)
{
    pendingFirst_ = first;
    // A negative shift marks removal: datasetRow() gives -1 for the removed rows and moves later
    // ones down.
    pendingShift_ = -(last - first + 1);
    beginRemoveRows({}, first, last);
    rows_ += pendingShift_;
    pendingShift_ = 0;
    endRemoveRows();
}

void DatasetModel::onLayoutReset()
{
    beginResetModel();
    // Fields are resolved again because the dataset's field list may differ after the reset.
    resolveFields();
    rows_ = dataset_.rowCount();
    endResetModel();
}

}  // namespace molvik
