#include "forms/StatusPanels.h"

#include <QtGui/QPainter>
#include <QtGui/QPolygon>

namespace {

constexpr int kGlyphSize = 14;

// The filter glyph: a funnel, drawn rather than loaded so that it needs no picture file.
void DrawFilterGlyph(QPainter &p, const QRect &box) {
    const QPolygon funnel({box.topLeft() + QPoint(1, 2), box.topLeft() + QPoint(12, 2),
                           box.topLeft() + QPoint(8, 7), box.topLeft() + QPoint(8, 12),
                           box.topLeft() + QPoint(5, 10), box.topLeft() + QPoint(5, 7)});
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(Qt::yellow));
    p.drawPolygon(funnel);
}

} // namespace

void TSelectionPanel::SetState(const QString &text, bool filtered) {
    m_filtered = filtered;
    setText(text);
    update();
}

void TSelectionPanel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    int x = 3;
    if (m_filtered) {
        DrawFilterGlyph(p, QRect(2, (height() - kGlyphSize) / 2, kGlyphSize, kGlyphSize));
        x = 2 + kGlyphSize + 3;
        p.setPen(QColor(Qt::red));
    } else {
        p.setPen(palette().color(QPalette::WindowText));
    }
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}
