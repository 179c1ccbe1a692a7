#pragma once
// Colours in the settings files are integers 0x00BBGGRR (blue in the high byte), the form the
// files of older installations hold.

#include <QtGui/QColor>

inline int ColorToInt(const QColor &color) {
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

inline QColor ColorFromInt(int value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}
