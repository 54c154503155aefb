#pragma once

#include <QByteArray>
#include <QString>

// CP932 (Windows Shift-JIS) at the edges: the database, and every file the
// system reads or writes. Nothing is ever replaced silently: text that CP932
// cannot hold, and bytes that are not CP932, raise molvik::Error.
namespace molvik::cp932 {

// Throws molvik::Error naming the first character CP932 cannot hold.
// Applies mapJisLookalikes() first.
QByteArray encode(const QString& text);

// Throws molvik::Error on bytes that are not valid CP932.
QString decode(const QByteArray& bytes);
QString decode(const char* data, qsizetype size);

// Replaces the JIS-style code points that typed or pasted text often carries
// (〜 − ‖ ¬ ¢ £ — ¥) by the look-alikes CP932 round-trips (～ － ∥ ￢ ￠ ￡ ― ￥).
QString mapJisLookalikes(const QString& text);

// True when encode() would succeed.
bool canEncode(const QString& text);

}  // namespace molvik::cp932
