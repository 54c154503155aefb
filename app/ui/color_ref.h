#pragma once

#include <QColor>

namespace molvik {

// Colours are stored as Windows colour integers, 0x00BBGGRR.
inline QColor fromColorRef(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

inline int toColorRef(const QColor& color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

}  // namespace molvik
