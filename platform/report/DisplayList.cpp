#include "platform/report/DisplayList.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>

QFont TReportFont::ToQFont() const {
    QFont font(name);
    font.setPointSizeF(size > 0 ? size : 1.0);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    // Measures and painting on every device must agree: no hinting to the device's pixels.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

TReportPrimitive TReportPrimitive::MakePath(const QPainterPath &path, const QPen &pen, const QBrush &brush) {
    TReportPrimitive item;
    item.kind = Kind::Path;
    item.rect = path.boundingRect();
    item.path = path;
    item.pen = pen;
    item.brush = brush;
    return item;
}

QStringList TReportPage::Texts() const {
    QStringList texts;
    for (const TReportPrimitive &item : items)
        if (item.kind == TReportPrimitive::Kind::Text)
            texts << item.Text();
    return texts;
}

QStringList TReportPage::Texts(const QString &element) const {
    QStringList texts;
    for (const TReportPrimitive &item : items)
        if (item.kind == TReportPrimitive::Kind::Text && item.element == element)
            texts << item.Text();
    return texts;
}

namespace {

void PaintText(QPainter &painter, const TReportPrimitive &item, double s) {
    const QFont font = item.font.ToQFont();
    painter.setFont(font);
    painter.setPen(item.font.color);
    const QFontMetricsF metrics(font, painter.device());
    for (qsizetype i = 0; i < item.lines.size(); ++i) {
        const QString &line = item.lines[i];
        const double width = metrics.horizontalAdvance(line);
        double x = item.rect.left() * s;
        if (item.alignment == TReportAlignment::Right)
            x = item.rect.right() * s - width;
        else if (item.alignment == TReportAlignment::Center)
            x = (item.rect.left() + item.rect.width() / 2) * s - width / 2;
        const double y = (item.rect.top() + double(i) * item.lineHeight + item.ascent) * s;
        painter.drawText(QPointF(x, y), line);
    }
}

} // namespace

void PaintReportPage(QPainter &painter, const TReportPage &page, double s) {
    for (const TReportPrimitive &item : page.items) {
        switch (item.kind) {
        case TReportPrimitive::Kind::Text:
            PaintText(painter, item, s);
            break;
        case TReportPrimitive::Kind::Path: {
            painter.save();
            painter.scale(s, s);
            QPen pen = item.pen;
            if (pen.style() != Qt::NoPen && pen.widthF() <= 0.0)
                pen.setCosmetic(true);
            painter.setPen(pen);
            painter.setBrush(item.brush);
            painter.drawPath(item.path);
            painter.restore();
            break;
        }
        case TReportPrimitive::Kind::Image:
            if (!item.image.isNull()) {
                const QRectF target(item.rect.left() * s, item.rect.top() * s, item.rect.width() * s,
                                    item.rect.height() * s);
                painter.drawImage(target, item.image);
            }
            break;
        case TReportPrimitive::Kind::Document:
            if (item.document) {
                painter.save();
                painter.translate(item.rect.left() * s, item.rect.top() * s);
                painter.scale(item.documentScale * s, item.documentScale * s);
                item.document->drawContents(&painter, QRectF(0, 0, item.rect.width() / item.documentScale,
                                                             item.rect.height() / item.documentScale));
                painter.restore();
            }
            break;
        }
    }
}

QImage RenderReportPage(const TReportPage &page, double pixelsPerMm) {
    QImage image((page.size * pixelsPerMm).toSize(), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(pixelsPerMm * 1000));
    image.setDotsPerMeterY(qRound(pixelsPerMm * 1000));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PaintReportPage(painter, page, pixelsPerMm);
    return image;
}
