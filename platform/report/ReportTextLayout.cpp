#include "platform/report/ReportTextLayout.h"

TReportTextMeasurer::TReportTextMeasurer() : m_device(std::make_shared<QImage>(1, 1, QImage::Format_ARGB32)) {
    const int dotsPerMeter = qRound(Dpi / 0.0254);
    m_device->setDotsPerMeterX(dotsPerMeter);
    m_device->setDotsPerMeterY(dotsPerMeter);
}

QFontMetricsF &TReportTextMeasurer::Metrics(const TReportFont &font) {
    const QString key = font.name + u'|' + QString::number(font.size) + u'|' +
                        QChar(font.bold ? u'b' : u'-') + QChar(font.italic ? u'i' : u'-');
    auto it = m_metrics.find(key);
    if (it == m_metrics.end())
        it = m_metrics.emplace(key, font.ToQFont(), m_device.get());
    return *it;
}

double TReportTextMeasurer::Width(const TReportFont &font, const QString &text) {
    return Metrics(font).horizontalAdvance(text) * MmPerPixel();
}

double TReportTextMeasurer::LineHeight(const TReportFont &font) {
    return Metrics(font).lineSpacing() * MmPerPixel();
}

double TReportTextMeasurer::Ascent(const TReportFont &font) {
    return Metrics(font).ascent() * MmPerPixel();
}

QStringList TReportTextMeasurer::BreakLines(const TReportFont &font, const QString &text, double width,
                                            bool wordWrap) {
    QStringList lines;
    QString plain = text;
    plain.remove(u'\r');
    const QStringList paragraphs = plain.split(u'\n');
    // Rounding of the measures must not push a line that fits onto the next one.
    const double room = width + 0.01;
    for (const QString &paragraph : paragraphs) {
        if (!wordWrap || Width(font, paragraph) <= room) {
            lines << paragraph;
            continue;
        }
        QString current;
        for (const QString &word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            const QString candidate = current.isEmpty() ? word : current + u' ' + word;
            if (Width(font, candidate) <= room) {
                current = candidate;
                continue;
            }
            if (!current.isEmpty())
                lines << current;
            current = word;
            // A word wider than the line is broken between characters.
            while (current.size() > 1 && Width(font, current) > room) {
                qsizetype fit = 1;
                while (fit < current.size() && Width(font, current.left(fit + 1)) <= room)
                    ++fit;
                lines << current.left(fit);
                current = current.mid(fit);
            }
        }
        lines << current;
    }
    return lines;
}
