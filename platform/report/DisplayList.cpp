/*
 * Paints report pages, which are lists of primitives measured in millimetres, and keeps many
 * finished pages in little memory. PaintReportPage() draws the items in list order; the image and
 * screen functions prepare a painter and call it. TReportPages packs a page in Add() and rebuilds
 * it in Page(). What items have in common goes to a table of styles shared by all pages, documents
 * go to a table of their own, and the rest is written to three streams and compressed. Add() and
 * Page() mirror each other: a change to the order or form of what one writes needs the same change
 * in the other.
 */
#include "platform/report/DisplayList.h"

#include <QtCore/QDataStream>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>

#include <algorithm>
#include <bit>
#include <cstring>

QFont TReportFont::ToQFont() const {
    QFont font(name);
    // Qt takes only point sizes above zero, so an unset size becomes 1 point.
    font.setPointSizeF(size > 0 ? size : 1.0);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    // Measures and painting on every device must agree: no hinting to the device's pixels.
    font.setHintingPreference(QFont::PreferNoHinting);
    // Without kerning the distance between two letters does not depend on which letters meet.
    font.setKerning(false);
    return font;
}

// The path keeps its place on the page, and the rectangle is its bounds without the width of the
// pen. Style() relies on the rectangle's corner to make the path relative, so both have to be set
// from the same path.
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

// s is the number of device pixels to a millimetre. Positions are multiplied by it, but the font
// is sized in points and grows with the device's resolution, so the two have to agree:
// RenderReportPage() sets the image's resolution for this reason.
void PaintText(QPainter &painter, const TReportPrimitive &item, double s) {
    const QFont font = item.font.ToQFont();
    const QFontMetricsF metrics(font, painter.device());
    std::vector<double> widths;
    widths.reserve(std::size_t(item.lines.size()));
    bool wider = false;
    for (const QString &line : item.lines) {
        widths.push_back(metrics.horizontalAdvance(line));
        // Half a pixel is allowed for rounding: in an element 20 mm wide at 4 pixels to the
        // millimetre, a line of 80.4 pixels is not clipped, one of 81 is.
        wider = wider || widths.back() > item.rect.width() * s + 0.5;
    }
    // A text never runs into the next column: a line wider than its element is clipped at the
    // element's sides (above and below a line's height of room, for accents and descenders).
    if (wider) {
        painter.save();
        // Intersecting keeps a clip the caller has set, such as the exposed area in
        // PaintReportPageAt().
        painter.setClipRect(QRectF(item.rect.left() * s, (item.rect.top() - item.lineHeight) * s,
                                   item.rect.width() * s, (item.rect.height() + 2 * item.lineHeight) * s),
                            Qt::IntersectClip);
    }
    painter.setFont(font);
    painter.setPen(item.font.color);
    for (qsizetype i = 0; i < item.lines.size(); ++i) {
        const double width = widths[std::size_t(i)];
        double x = item.rect.left() * s;
        // The measured width is in device pixels already, so only the element's edges are scaled.
        // A centred line of 60 pixels in an element from 10 to 50 mm, at 4 pixels to the
        // millimetre, starts at 30 * 4 - 30 = 90.
        if (item.alignment == TReportAlignment::Right)
            x = item.rect.right() * s - width;
        else if (item.alignment == TReportAlignment::Center)
            x = (item.rect.left() + item.rect.width() / 2) * s - width / 2;
        // drawText() takes the baseline, hence the ascent: with top 10, line height 5, ascent 4
        // and s = 4 the second line stands at (10 + 5 + 4) * 4 = 76.
        const double y = (item.rect.top() + double(i) * item.lineHeight + item.ascent) * s;
        painter.drawText(QPointF(x, y), item.lines[i]);
    }
    if (wider)
        painter.restore();
}

} // namespace

// Later items cover earlier ones, so the order of the list is part of the page. s is the number of
// painter units to a millimetre; each case that changes the painter's transformation restores it
// for the items that follow.
void PaintReportPage(QPainter &painter, const TReportPage &page, double s) {
    for (const TReportPrimitive &item : page.items) {
        switch (item.kind) {
        case TReportPrimitive::Kind::Text:
            PaintText(painter, item, s);
            break;
        case TReportPrimitive::Kind::Path: {
            painter.save();
            painter.scale(s, s);
            // The painter's scale widens the pen along with the path, so 0.5 mm is 2 pixels at s =
            // 4. A pen without a width is made cosmetic and stays a hairline at any scale.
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
                // The document is laid out in units of its own, and documentScale is the
                // millimetres to one of them. The visible part is therefore given in those units:
                // 50 mm at a scale of 0.25 are 200 units.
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
    // Has to be set before the painter starts, as fonts in points take their pixel size from it.
    // At 4 pixels to the millimetre the image has 101.6 dots to the inch, and a 10 point font is
    // about 14.1 pixels high.
    image.setDotsPerMeterX(qRound(pixelsPerMm * 1000));
    image.setDotsPerMeterY(qRound(pixelsPerMm * 1000));
    // A new QImage holds undefined pixels, and the page's items do not cover all of it.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PaintReportPage(painter, page, pixelsPerMm);
    return image;
}

// origin is the page's top left corner and exposed the part to be redrawn, both in the painter's
// coordinates. A page outside the exposed part costs nothing but the test.
void PaintReportPageAt(QPainter &painter, const TReportPage &page, double pixelsPerMm, const QPoint &origin,
                       const QRect &exposed) {
    const QRect area = QRect(origin, (page.size * pixelsPerMm).toSize()) & exposed;
    if (area.isEmpty())
        return;
    painter.save();
    painter.fillRect(area, Qt::white);
    // The area is in the coordinates before the shift, so the clip has to be set ahead of
    // translate().
    painter.setClipRect(area);
    painter.translate(origin);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PaintReportPage(painter, page, pixelsPerMm);
    painter.restore();
}

// --- TReportPages ---------------------------------------------------------------------------
//
// A packed page: per item the index of its style (what items of one element share: kind,
// element, font, alignment, mask, line measures, and for paths the pen, brush and the path
// relative to the item's corner), its rectangle, and what is its own: the lines of a text, the
// value, the document. Numbers are written as variable-length
// integers, texts as UTF-8; the page is then compressed.

namespace {

// Says where Page() finds an item's value: Number in the stream of numbers, Text and Other in the
// stream of texts, SameAsText in the item's own lines, None nowhere.
enum class TValueTag : quint8 { None, Number, SameAsText, Text, Other };

// Appends to a byte array that it only refers to, so the array has to outlive the writer and can
// also be appended to directly, as Add() does.
class TPackWriter {
public:
    explicit TPackWriter(QByteArray &bytes) : m_bytes(bytes) {}
    // Seven bits to a byte, lowest first, with the top bit set while more follow: 300 becomes AC
    // 02, and anything below 128 takes one byte.
    void Number(quint64 value) {
        while (value >= 0x80) {
            m_bytes.append(char(value | 0x80));
            value >>= 7;
        }
        m_bytes.append(char(value));
    }
    void Double(double value) { m_bytes.append(reinterpret_cast<const char *>(&value), sizeof value); }
    // The length in front counts the UTF-8 bytes, not the characters.
    void Text(const QString &text) {
        const QByteArray utf8 = text.toUtf8();
        Number(quint64(utf8.size()));
        m_bytes.append(utf8);
    }

private:
    QByteArray &m_bytes;
};

// Reads what TPackWriter wrote, in the same order, as nothing in the bytes tells one kind of entry
// from another. Past the end numbers come out as 0 and texts empty. It refers to the byte array,
// which has to outlive it.
class TPackReader {
public:
    explicit TPackReader(const QByteArray &bytes) : m_bytes(bytes) {}
    quint64 Number() {
        quint64 value = 0;
        for (int shift = 0; m_pos < m_bytes.size() && shift < 64; shift += 7) {
            const auto byte = quint8(m_bytes[m_pos++]);
            // For AC 02 this gives 0x2C, then 2 << 7 on top of it: 44 + 256 = 300.
            value |= quint64(byte & 0x7F) << shift;
            if (!(byte & 0x80))
                break;
        }
        return value;
    }
    double Double() {
        double value = 0;
        if (m_pos + qsizetype(sizeof value) <= m_bytes.size())
            std::memcpy(&value, m_bytes.constData() + m_pos, sizeof value);
        m_pos += qsizetype(sizeof value);
        return value;
    }
    qsizetype Position() const { return m_pos; }
    QByteArray Bytes() {
        const auto size = qsizetype(Number());
        const QByteArray bytes = m_bytes.mid(m_pos, size);
        m_pos += size;
        return bytes;
    }
    QString Text() {
        const auto size = qsizetype(Number());
        const QString text =
            QString::fromUtf8(m_bytes.constData() + std::min(m_pos, m_bytes.size()),
                              std::max<qsizetype>(0, std::min(size, m_bytes.size() - m_pos)));
        m_pos += size;
        return text;
    }

private:
    const QByteArray &m_bytes;
    qsizetype m_pos = 0;
};

} // namespace

TReportPages::TReportPages(const std::vector<TReportPage> &pages) {
    for (const TReportPage &page : pages)
        Add(page);
}

TReportPages::TReportPages(std::initializer_list<TReportPage> pages) {
    for (const TReportPage &page : pages)
        Add(page);
}

// Returns the index of the item's style and adds the style when it is new. The key is the
// serialised form of everything the style holds, so a field added to the style has to be added to
// the key too, or items that differ in it would share one style. The rectangle, lines, value and
// document are left out, as they belong to the single item.
int TReportPages::Style(const TReportPrimitive &item) {
    TReportPrimitive style;
    style.kind = item.kind;
    style.element = item.element;
    QByteArray key;
    {
        QDataStream out(&key, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << quint8(item.kind) << item.element;
        switch (item.kind) {
        case TReportPrimitive::Kind::Text:
            style.font = item.font;
            style.alignment = item.alignment;
            style.mask = item.mask;
            style.lineHeight = item.lineHeight;
            style.ascent = item.ascent;
            out << item.font.name << item.font.size << item.font.bold << item.font.italic
                << item.font.underline << item.font.strikeOut << qint32(item.font.charset) << item.font.color
                << quint8(item.alignment) << item.mask << item.lineHeight << item.ascent;
            break;
        case TReportPrimitive::Kind::Path:
            // Relative to its corner, the same box drawn in ten places is one style; Page() moves
            // it back.
            style.path = item.path.translated(-item.rect.topLeft());
            style.pen = item.pen;
            style.brush = item.brush;
            out << style.path << item.pen << item.brush;
            break;
        case TReportPrimitive::Kind::Image:
            // One copy of a picture however many pages show it.
            style.image = item.image;
            // The key tells copies of one image from images made separately: copies share a style,
            // while a picture built anew gets its own even with equal pixels.
            out << item.image.cacheKey();
            break;
        case TReportPrimitive::Kind::Document:
            style.documentScale = item.documentScale;
            out << item.documentScale;
            break;
        }
    }
    const auto it = m_styleIndex.constFind(key);
    if (it != m_styleIndex.cend())
        return *it;
    // Styles are only appended, so the indices in pages packed earlier keep their meaning.
    m_styles.push_back(std::move(style));
    m_styleIndex.insert(key, int(m_styles.size() - 1));
    return int(m_styles.size() - 1);
}

void TReportPages::Add(const TReportPage &page) {
    // Three streams that compress better apart: small numbers (styles, counts, tags), the
    // rectangles and number values (each as its difference in bits from the previous item's
    // edge or the previous number of the style: mostly equal or close, so mostly zeros), and
    // the texts.
    QByteArray metaBytes, realBytes, textBytes;
    TPackWriter meta(metaBytes), reals(realBytes), texts(textBytes);
    meta.Number(page.items.size());
    double previous[4] = {0, 0, 0, 0};
    // A number is written as its difference in bits from the previous number of its style.
    std::vector<double> previousValue;
    for (const TReportPrimitive &item : page.items) {
        const int style = Style(item);
        meta.Number(quint64(style));
        // Style() may just have added a style. New entries start at 0, as they all do in Page(),
        // so the first number of a style is written as its own bits.
        if (previousValue.size() <= std::size_t(style))
            previousValue.resize(std::size_t(style) + 1, 0.0);
        const double edges[4] = {item.rect.left(), item.rect.top(), item.rect.width(), item.rect.height()};
        for (int i = 0; i < 4; ++i) {
            // XOR of the bits can be undone exactly, where subtracting would round. An item with
            // the same left edge as the one before writes eight zero bytes for it.
            reals.Double(std::bit_cast<double>(std::bit_cast<quint64>(edges[i]) ^
                                               std::bit_cast<quint64>(previous[i])));
            previous[i] = edges[i];
        }
        if (item.kind == TReportPrimitive::Kind::Text) {
            meta.Number(quint64(item.lines.size()));
            for (const QString &line : item.lines)
                texts.Text(line);
        } else if (item.kind == TReportPrimitive::Kind::Document) {
            // Only the index goes into the packed page; the document itself stays in m_documents,
            // one entry for each item.
            meta.Number(m_documents.size());
            m_documents.push_back({item.documentDevice, item.document});
        }
        // The printed value: mostly a number or the text itself.
        if (!item.value.isValid()) {
            meta.Number(quint64(TValueTag::None));
        } else if (item.value.typeId() == QMetaType::Double) {
            meta.Number(quint64(TValueTag::Number));
            const double value = item.value.toDouble();
            reals.Double(std::bit_cast<double>(std::bit_cast<quint64>(value) ^
                                               std::bit_cast<quint64>(previousValue[std::size_t(style)])));
            previousValue[std::size_t(style)] = value;
        } else if (item.value.typeId() == QMetaType::QString &&
                   (item.kind != TReportPrimitive::Kind::Text || item.value.toString() != item.Text())) {
            meta.Number(quint64(TValueTag::Text));
            texts.Text(item.value.toString());
        } else if (item.value.typeId() == QMetaType::QString) {
            meta.Number(quint64(TValueTag::SameAsText));
        } else {
            // Other types, such as a whole number or a date, go through QDataStream, which records
            // the type with the value, so an int comes back as an int and not as a double.
            QByteArray other;
            QDataStream stream(&other, QIODevice::WriteOnly);
            stream.setVersion(QDataStream::Qt_6_0);
            stream << item.value;
            meta.Number(quint64(TValueTag::Other));
            // Length and then bytes, the form TPackReader::Bytes() expects; the bytes go straight
            // to the array behind the texts writer.
            texts.Number(quint64(other.size()));
            textBytes.append(other);
        }
    }
    QByteArray bytes;
    TPackWriter head(bytes);
    // Two lengths are enough to part the three streams: the texts are what remains.
    head.Number(quint64(metaBytes.size()));
    head.Number(quint64(realBytes.size()));
    bytes += metaBytes + realBytes + textBytes;
    // The compressed bytes come in a buffer of the uncompressed size: only what they take stays.
    QByteArray packed = qCompress(bytes);
    packed.squeeze();
    m_pages.push_back({page.number, page.size, std::move(packed)});
}

// Replacing the whole object empties the styles and documents along with the pages; the indices
// start again from 0.
void TReportPages::Clear() {
    *this = TReportPages();
}

// Unpacks the page anew on each call and returns a copy of its own. An index out of range, a
// negative one included, makes at() throw std::out_of_range.
TReportPage TReportPages::Page(int index) const {
    const TPacked &packed = m_pages.at(std::size_t(index));
    TReportPage page;
    page.number = packed.number;
    page.size = packed.size;
    const QByteArray bytes = qUncompress(packed.bytes);
    TPackReader head(bytes);
    const auto metaSize = qsizetype(head.Number());
    const auto realSize = qsizetype(head.Number());
    const qsizetype start = head.Position();
    const QByteArray metaBytes = bytes.mid(start, metaSize);
    const QByteArray realBytes = bytes.mid(start + metaSize, realSize);
    const QByteArray textBytes = bytes.mid(start + metaSize + realSize);
    TPackReader meta(metaBytes), reals(realBytes), texts(textBytes);
    page.items.resize(std::size_t(meta.Number()));
    double previous[4] = {0, 0, 0, 0};
    // Sized for all styles at once, as the table is complete by now; later pages may have made it
    // longer than it was in Add(), which changes nothing, since every entry starts at 0.
    std::vector<double> previousValue(m_styles.size(), 0.0);
    for (TReportPrimitive &item : page.items) {
        const auto style = std::size_t(meta.Number());
        // Brings the kind, font, pen, picture and the like. It has to come first, as it overwrites
        // the whole item.
        item = m_styles.at(style);
        double edges[4];
        for (int i = 0; i < 4; ++i) {
            edges[i] = std::bit_cast<double>(std::bit_cast<quint64>(reals.Double()) ^
                                             std::bit_cast<quint64>(previous[i]));
            previous[i] = edges[i];
        }
        item.rect = QRectF(edges[0], edges[1], edges[2], edges[3]);
        switch (item.kind) {
        case TReportPrimitive::Kind::Text: {
            const auto lines = qsizetype(meta.Number());
            item.lines.reserve(lines);
            for (qsizetype i = 0; i < lines; ++i)
                item.lines << texts.Text();
            break;
        }
        case TReportPrimitive::Kind::Path:
            // Undoes the shift to the corner made in Style().
            item.path.translate(edges[0], edges[1]);
            break;
        case TReportPrimitive::Kind::Image:
            break;
        case TReportPrimitive::Kind::Document: {
            const TDocument &document = m_documents.at(std::size_t(meta.Number()));
            item.documentDevice = document.device;
            item.document = document.document;
            break;
        }
        }
        switch (TValueTag(meta.Number())) {
        case TValueTag::None:
            break;
        case TValueTag::Number: {
            const double value = std::bit_cast<double>(std::bit_cast<quint64>(reals.Double()) ^
                                                       std::bit_cast<quint64>(previousValue[style]));
            previousValue[style] = value;
            item.value = value;
            break;
        }
        case TValueTag::SameAsText:
            // Works only because the item's lines were read above; the value has to stay last in
            // the order.
            item.value = item.Text();
            break;
        case TValueTag::Text:
            item.value = texts.Text();
            break;
        case TValueTag::Other: {
            QDataStream stream(texts.Bytes());
            stream.setVersion(QDataStream::Qt_6_0);
            stream >> item.value;
            break;
        }
        }
    }
    return page;
}

// Counts the compressed pages only, without the styles, their pictures and the documents.
qint64 TReportPages::PackedBytes() const {
    qint64 bytes = 0;
    for (const TPacked &page : m_pages)
        bytes += page.bytes.size();
    return bytes;
}

// Size and number are kept beside the packed bytes, so this does not unpack the page.
QSizeF TReportPages::PageSize(int index) const {
    return m_pages.at(std::size_t(index)).size;
}

// Holds every page unpacked at once; for a long report, taking them singly with Page() needs far
// less memory.
std::vector<TReportPage> TReportPages::All() const {
    std::vector<TReportPage> pages;
    pages.reserve(m_pages.size());
    for (int i = 0; i < Count(); ++i)
        pages.push_back(Page(i));
    return pages;
}
