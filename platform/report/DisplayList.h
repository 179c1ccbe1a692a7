#pragma once
// Display lists: the pages of a generated report as lists of primitives in millimetres.
//
// The generator lays each page out once into a TReportPage; outputs paint it (PaintReportPage:
// the preview control, a printer, PDF, PNG pages) or read its texts (the export filters).
// Primitives:
//   Text      lines already broken by the layout, drawn from the rectangle's top with the
//             layout's line height, each line aligned within the rectangle; carries the
//             printed value (a number stays a double for typed exports), the mask it was
//             printed with and the element's name.
//   Path      lines, rectangles, rounded rectangles, frames: a path in millimetres with a pen
//             (width in millimetres; 0 is the thinnest line of the device) and a brush.
//   Image     a picture stretched into the rectangle (images, bar codes).
//   Document  rich text laid out by QTextDocument, drawn scaled into the rectangle.

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainterPath>
#include <QtGui/QPen>

#include <memory>
#include <vector>

class QPaintDevice;
class QPainter;
class QTextDocument;

enum class TReportAlignment { Left, Right, Center };

struct TReportFont {
    QString name = QStringLiteral("Arial");
    double size = 10.0; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    // The character set the template names (238 Central European); kept for the designer,
    // not used: texts are Unicode.
    int charset = 238;
    QColor color = Qt::black;

    QFont ToQFont() const;
    bool operator==(const TReportFont &other) const = default;
};

struct TReportPrimitive {
    enum class Kind { Text, Path, Image, Document };
    Kind kind = Kind::Text;
    QRectF rect; // on the page, millimetres

    // Text
    QStringList lines;
    double lineHeight = 0.0; // millimetres
    double ascent = 0.0;     // millimetres from a line's top to its base line
    TReportFont font;
    TReportAlignment alignment = TReportAlignment::Left;
    QVariant value; // the printed value: double for numbers, else the text
    QString mask;
    QString element;

    // Path
    QPainterPath path;
    QPen pen;
    QBrush brush;

    // Image
    QImage image;

    // Document: its layout is in units of `documentScale` millimetres, measured on
    // `documentDevice`, which the item keeps alive (declared first: it goes last).
    std::shared_ptr<QPaintDevice> documentDevice;
    std::shared_ptr<QTextDocument> document;
    double documentScale = 1.0;

    QString Text() const { return lines.join(u'\n'); }
    // A path item over the path's bounding rectangle.
    static TReportPrimitive MakePath(const QPainterPath &path, const QPen &pen, const QBrush &brush);
};

struct TReportPage {
    int number = 0;
    QSizeF size; // millimetres, as printed (landscape pages are wider than long)
    std::vector<TReportPrimitive> items;

    bool Landscape() const { return size.width() > size.height(); }
    // The texts of the page in the order laid out.
    QStringList Texts() const;
    // The texts printed by the printables of that name, in the order laid out.
    QStringList Texts(const QString &element) const;
};

// Paints the page with its top left corner at the painter's origin, `pixelsPerMm` device
// pixels to the millimetre. Fonts are sized for the painter's device, so texts keep their
// size in points on any device.
void PaintReportPage(QPainter &painter, const TReportPage &page, double pixelsPerMm);
// The page as a picture on white, `pixelsPerMm` pixels to the millimetre (preview, PNG pages).
QImage RenderReportPage(const TReportPage &page, double pixelsPerMm);
