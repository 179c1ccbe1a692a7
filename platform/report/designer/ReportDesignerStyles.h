#pragma once
// The designer's helpers for the lists of brush styles, pen modes and pen styles: each list holds
// the Czech names in the order of the kinds (TFqrRoundRectEx's TBrushStyle, TPenMode,
// TPenStyle), so that the item at an index is the kind of that number. The property dialogs fill
// their lists and read them back with these.

#include "platform/report/RoundRectElement.h"

#include <QtCore/QStringList>
#include <QtGui/QIcon>

class QComboBox;

// The small square of a colour that colour buttons show; a transparent one for an invalid colour.
QIcon ColorSwatch(const QColor &color);

QStringList BrushStyleCaptions();
QStringList PenModeCaptions();
QStringList PenStyleCaptions();

void FillBrushStyles(QComboBox &box, TFqrRoundRectEx::TBrushStyle selected);
void FillPenModes(QComboBox &box, TFqrRoundRectEx::TPenMode selected);
void FillPenStyles(QComboBox &box, TFqrRoundRectEx::TPenStyle selected);
// The chosen kind; `current` when nothing is chosen.
TFqrRoundRectEx::TBrushStyle ChosenBrushStyle(const QComboBox &box, TFqrRoundRectEx::TBrushStyle current);
TFqrRoundRectEx::TPenMode ChosenPenMode(const QComboBox &box, TFqrRoundRectEx::TPenMode current);
TFqrRoundRectEx::TPenStyle ChosenPenStyle(const QComboBox &box, TFqrRoundRectEx::TPenStyle current);
