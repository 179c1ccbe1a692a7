#include "lib/Glyphs.h"

#include <QtGui/QBitmap>
#include <QtGui/QPainter>

static void InitGlyphResources() {
    Q_INIT_RESOURCE(glyphs);
}

QPixmap LoadGlyph(const QString &name) {
    InitGlyphResources();
    return QPixmap(QStringLiteral(":/glyphs/%1.xpm").arg(name));
}

void DrawCheckGlyph(QPainter &painter, const QRect &cell, bool checked, const QColor &color,
                    Qt::Alignment alignment) {
    const QPixmap glyph = LoadGlyph(checked ? QStringLiteral("checkboxtbw") : QStringLiteral("checkboxfbw"));
    const int w = glyph.width(), h = glyph.height();
    int x = cell.left() + (cell.width() - w) / 2;
    if (alignment & Qt::AlignLeft)
        x = cell.left() + w / 2;
    else if (alignment & Qt::AlignRight)
        x = cell.right() - w - w / 2;
    const int y = cell.top() + (cell.height() - h) / 2;
    QPixmap tinted(glyph.size());
    tinted.fill(color);
    tinted.setMask(glyph.mask());
    painter.drawPixmap(x, y, tinted);
}
