#pragma once
// The small pictures of the library's controls (title marks, sort direction, indicator, check
// marks, navigator and spin buttons), kept as resources of the library.

#include <QtGui/QColor>
#include <QtGui/QPixmap>

class QPainter;
class QRect;

// A glyph by its resource name ("tab", "ascorder", "dbn_first97", ...); a null pixmap for an
// unknown name.
QPixmap LoadGlyph(const QString &name);

// Draws a check glyph (checked or not) in a colour: its drawn pixels take the colour, the rest
// leaves the background. Horizontal placement follows the alignment: left half a glyph from
// the left edge, right one and a half glyphs from the right edge, else centred; always centred
// vertically.
void DrawCheckGlyph(QPainter &painter, const QRect &cell, bool checked, const QColor &color,
                    Qt::Alignment alignment);
