#pragma once
// Measuring of texts for the layout: widths, line heights and line breaking in millimetres,
// measured on a reference device of 1200 dots per inch so that the layout is the same for the
// preview, a printer and PDF. Needs a QGuiApplication (fonts).

#include "platform/report/DisplayList.h"

#include <QtCore/QHash>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>

#include <memory>

class TReportTextMeasurer {
public:
    static constexpr double Dpi = 1200.0;

    TReportTextMeasurer();

    double Width(const TReportFont &font, const QString &text);
    double LineHeight(const TReportFont &font);
    double Ascent(const TReportFont &font);
    // The text broken into lines at its line breaks and, with wordWrap, between words so that
    // each line fits the width (a word wider than the line is broken between characters); at
    // most maxLines lines (negative: all).
    QStringList BreakLines(const TReportFont &font, const QString &text, double width, bool wordWrap,
                           qsizetype maxLines = -1);
    // The paint device the measures come from. Rich text lays out on it, and the pages that
    // hold such text share it, so that they outlive the measurer (and the generation).
    const std::shared_ptr<QImage> &Device() const { return m_device; }
    static double MmPerPixel() { return 25.4 / Dpi; }

private:
    QFontMetricsF &Metrics(const TReportFont &font);
    // Cuts the word into lines that fit the room (appended to lines); returns the rest.
    QString BreakWord(const TReportFont &font, const QString &word, double room, QStringList &lines,
                      qsizetype maxLines);

    std::shared_ptr<QImage> m_device;
    QHash<QString, QFontMetricsF> m_metrics;
};
