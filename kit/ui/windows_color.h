#pragma once

#include <QColor>

namespace molvik {

// The settings keep colours as Windows colour integers (0x00BBGGRR): red in
// the lowest byte.
inline QColor fromWindowsColor(int bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

inline int toWindowsColor(const QColor& color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

}  // namespace molvik
