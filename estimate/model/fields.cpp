/*
 * Resolves the column positions of the line and header datasets by name once, so the calculations
 * can index value lists by number, and converts between QVariant cells and Money. The MOLVIK_FIELD
 * macro turns each member's name into the column name searched, so every member must be spelled
 * exactly like its column. The computed columns are looked up the same way and must exist in the
 * dataset too. moneyOf and moneyValue are inverses for empty cells: a null Money and an invalid
 * QVariant stand for each other.
 */
#include "estimate/model/fields.h"

#include "db/dataset.h"

namespace molvik {

// #name stringizes the member: MOLVIK_FIELD(f, M_KEI) expands to f.M_KEI =
// dataset.field(QStringLiteral("M_KEI")), so renaming a member changes the column searched.
#define MOLVIK_FIELD(set, name) set.name = dataset.field(QStringLiteral(#name))

// Each assignment asks the dataset for one column by name; the order here only follows the struct
// and carries no meaning.
LineFields LineFields::of(const ClientDataset& dataset)
{
    LineFields f;
    MOLVIK_FIELD(f, M_ID);
    MOLVIK_FIELD(f, M_SUB_ID);
    MOLVIK_FIELD(f, M_LINK_ID);
    MOLVIK_FIELD(f, P_M_LINK_ID);
    MOLVIK_FIELD(f, NODE_LEVEL);
    MOLVIK_FIELD(f, CHILD_COUNT);
    MOLVIK_FIELD(f, PAGE_KUBUN);
    MOLVIK_FIELD(f, KUBUN_FLG);
    MOLVIK_FIELD(f, KOMOKU_NO);
    MOLVIK_FIELD(f, KOMOKU_NAME);
    MOLVIK_FIELD(f, SHIYO);
    MOLVIK_FIELD(f, M_SU);
    MOLVIK_FIELD(f, NET_SU1);
    MOLVIK_FIELD(f, TANI);
    MOLVIK_FIELD(f, M_TANKA);
    MOLVIK_FIELD(f, M_KEI);
    MOLVIK_FIELD(f, NET_RITSU1);
    MOLVIK_FIELD(f, NET_TANKA1);
    MOLVIK_FIELD(f, NET_KEI1);
    MOLVIK_FIELD(f, M_SU_SYOKEI);
    MOLVIK_FIELD(f, M_SYOKEI);
    MOLVIK_FIELD(f, NET_SYOKEI1);
    MOLVIK_FIELD(f, TEKIYO);
    MOLVIK_FIELD(f, M_PRINT_FLG);
    MOLVIK_FIELD(f, KEIHI_RITSU);
    MOLVIK_FIELD(f, KEIHI_RIEKI_RITSU);
    MOLVIK_FIELD(f, TENKI_KUBUN);
    MOLVIK_FIELD(f, HIDE_CHILD_FLG);
    MOLVIK_FIELD(f, KEIHI_MARUME);
    MOLVIK_FIELD(f, KEIHI_HASU_SYORI);
    MOLVIK_FIELD(f, RIEKI1);
    MOLVIK_FIELD(f, RIEKI_RITSU1);
    MOLVIK_FIELD(f, SYOKEI_RIEKI1);
    MOLVIK_FIELD(f, SYOKEI_RIEKI_RITSU1);
    return f;
}

HeaderFields HeaderFields::of(const ClientDataset& dataset)
{
    HeaderFields f;
    MOLVIK_FIELD(f, M_ID);
    MOLVIK_FIELD(f, M_NO);
    MOLVIK_FIELD(f, KOJI_NAME);
    MOLVIK_FIELD(f, M_DATE);
    MOLVIK_FIELD(f, M_TITLE);
    MOLVIK_FIELD(f, JYOKYO_FLG);
    MOLVIK_FIELD(f, TANTO_ID);
    MOLVIK_FIELD(f, M_SYOKEI);
    MOLVIK_FIELD(f, M_BE_NEBIKI);
    MOLVIK_FIELD(f, M_KEI);
    MOLVIK_FIELD(f, M_TAX);
    MOLVIK_FIELD(f, M_AF_NEBIKI);
    MOLVIK_FIELD(f, M_KEI_KOMI);
    MOLVIK_FIELD(f, NET_KEI1);
    MOLVIK_FIELD(f, NET_TAX1);
    MOLVIK_FIELD(f, NET_KEI_KOMI1);
    MOLVIK_FIELD(f, TAX_RITSU);
    MOLVIK_FIELD(f, TAX_KUBUN);
    MOLVIK_FIELD(f, YUBIN);
    MOLVIK_FIELD(f, ADDRESS1);
    MOLVIK_FIELD(f, ADDRESS2);
    MOLVIK_FIELD(f, ADDRESS3);
    MOLVIK_FIELD(f, ADDRESS4);
    MOLVIK_FIELD(f, ADDRESS5);
    MOLVIK_FIELD(f, ADDRESS);
    MOLVIK_FIELD(f, KEI_RIEKI1);
    MOLVIK_FIELD(f, KEI_RIEKI_RITSU1);
    MOLVIK_FIELD(f, KEI_KOMI_RIEKI1);
    MOLVIK_FIELD(f, KEI_KOMI_RIEKI_RITSU1);
    MOLVIK_FIELD(f, TANTO_CD);
    MOLVIK_FIELD(f, TANTO_NAME);
    MOLVIK_FIELD(f, TANTO_TEL);
    MOLVIK_FIELD(f, TANTO_MAIL);
    return f;
}

#undef MOLVIK_FIELD

// Invalid or null cells give a null Money, so an empty column stays empty rather than becoming
// zero.
Money moneyOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    // A cell already holding Money is passed through unchanged.
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>();
    switch (value.typeId()) {
    // All integer types become whole amounts through a 64-bit read.
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return Money::fromInt(value.toLongLong());
    case QMetaType::QString:
        // Text is parsed; text that does not parse, such as "abc", gives a null Money, not zero.
        return Money::parse(value.toString()).value_or(Money());
    default:
        return Money::fromDouble(value.toDouble());
    }
}

QVariant moneyValue(const Money& value)
{
    // A null Money is written as an invalid QVariant, matching what moneyOf reads back as empty.
    return value.isNull() ? QVariant() : QVariant::fromValue(value);
}

QVariant integerValue(qint64 value)
{
    // Stored as qlonglong, a type moneyOf reads through its LongLong case.
    return QVariant(qlonglong(value));
}

}  // namespace molvik
