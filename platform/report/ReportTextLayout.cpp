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
                                            bool wordWrap, qsizetype maxLines) {
    QStringList lines;
    const auto full = [&] { return maxLines >= 0 && lines.size() >= maxLines; };
    QString plain = text;
    plain.remove(u'\r');
    const QStringList paragraphs = plain.split(u'\n');
    // Rounding of the measures must not push a line that fits onto the next one.
    const double room = width + 0.01;
    for (const QString &paragraph : paragraphs) {
        if (full())
            break;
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
            if (!current.isEmpty()) {
                lines << current;
                if (full())
                    return lines;
            }
            current = word;
            if (current.size() > 1 && Width(font, current) > room) {
                current = BreakWord(font, current, room, lines, maxLines);
                if (full())
                    return lines;
            }
        }
        lines << current;
    }
    if (maxLines >= 0 && lines.size() > maxLines)
        lines.resize(maxLines);
    return lines;
}

QString TReportTextMeasurer::BreakWord(const TReportFont &font, const QString &word, double room,
                                       QStringList &lines, qsizetype maxLines) {
    // A word wider than the line is cut between characters. Each character is measured once
    // (advances add up: kerning is off), so a long word costs its length, not its square.
    QFontMetricsF &metrics = Metrics(font);
    const double scale = MmPerPixel();
    qsizetype start = 0;
    double used = 0.0;
    for (qsizetype i = 0; i < word.size();) {
        const qsizetype size = word[i].isHighSurrogate() && i + 1 < word.size() ? 2 : 1;
        const double advance =
            (size == 1 ? metrics.horizontalAdvance(word[i]) : metrics.horizontalAdvance(word.mid(i, 2))) *
            scale;
        if (i > start && used + advance > room) {
            lines << word.mid(start, i - start);
            if (maxLines >= 0 && lines.size() >= maxLines)
                return QString();
            start = i;
            used = 0.0;
        }
        used += advance;
        i += size;
    }
    return word.mid(start);
}
