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

#include <QtCore/QHash>

#include <initializer_list>
#include <iterator>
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

// The pages of a generated report kept compactly, for a preview that holds them all: each page
// is packed into bytes when it is added (what items of one element share is kept once for all
// pages) and compressed; pictures and rich text are shared, not copied. Page unpacks one page; print, save,
// export and the tests read the pages through it (or by iterating, which unpacks one page at a time).
class TReportPages {
public:
    TReportPages() = default;
    // Pages laid out already (a single page, a few pages of a test).
    TReportPages(const std::vector<TReportPage> &pages);
    TReportPages(std::initializer_list<TReportPage> pages);

    void Add(const TReportPage &page);
    void Clear();
    int Count() const { return int(m_pages.size()); }
    // The page at the index (from 0), unpacked.
    TReportPage Page(int index) const;
    // Its number and size without unpacking it.
    QSizeF PageSize(int index) const;
    // The bytes the packed pages take (their compressed forms).
    qint64 PackedBytes() const;
    // All pages unpacked (small reports).
    std::vector<TReportPage> All() const;
    operator std::vector<TReportPage>() const { return All(); }

    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = TReportPage;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = TReportPage;
        const_iterator(const TReportPages *pages, int index) : m_pages(pages), m_index(index) {}
        TReportPage operator*() const { return m_pages->Page(m_index); }
        const_iterator &operator++() {
            ++m_index;
            return *this;
        }
        bool operator==(const const_iterator &other) const = default;

    private:
        const TReportPages *m_pages;
        int m_index;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, Count()}; }
    std::size_t size() const { return std::size_t(Count()); }
    bool empty() const { return Count() == 0; }
    TReportPage operator[](std::size_t index) const { return Page(int(index)); }
    TReportPage front() const { return Page(0); }
    TReportPage back() const { return Page(Count() - 1); }

private:
    struct TPacked {
        int number = 0;
        QSizeF size;
        QByteArray bytes; // compressed
    };
    struct TDocument {
        std::shared_ptr<QPaintDevice> device;
        std::shared_ptr<QTextDocument> document;
    };
    // The index of the item's style (see DisplayList.cpp), added when new.
    int Style(const TReportPrimitive &item);

    std::vector<TPacked> m_pages;
    std::vector<TReportPrimitive> m_styles;
    QHash<QByteArray, int> m_styleIndex;
    std::vector<TDocument> m_documents;
};

// Paints the page with its top left corner at the painter's origin, `pixelsPerMm` device
// pixels to the millimetre. Fonts are sized for the painter's device, so texts keep their
// size in points on any device.
void PaintReportPage(QPainter &painter, const TReportPage &page, double pixelsPerMm);
// The page as a picture on white, `pixelsPerMm` pixels to the millimetre (PNG pages).
QImage RenderReportPage(const TReportPage &page, double pixelsPerMm);
// Paints the page on white with its top left corner at `origin` of the painter's device, only
// within `exposed` (the preview paints the part of the page its viewport shows this way, with no
// picture of the whole page).
void PaintReportPageAt(QPainter &painter, const TReportPage &page, double pixelsPerMm, const QPoint &origin,
                       const QRect &exposed);
