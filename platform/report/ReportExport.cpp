/*
 * Turns the finished pages of a report into files of other formats. The text, CSV, HTML, Excel and
 * RTF filters do not work on the pages directly: ReportTable first rebuilds rows and columns from
 * the positions of the printed texts, and each filter then writes that table in its own way. The
 * PNG filter skips the table and draws whole pages. Targets are written under a temporary name and
 * put in place at the end, so a failed write does not leave half a file under the target name. The
 * filters are kept in a registry belonging to the current application object, where they are
 * looked up by file extension.
 */
#include "platform/report/ReportExport.h"

#include "platform/core/Application.h"
#include "platform/core/CodePage.h"
#include "platform/core/FormatSettings.h"
#include "platform/report/Logging.h"
#include "platform/report/ReportExpression.h"
#include "platform/report/ReportPdf.h"
#include "platform/ui/RtfText.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryFile>
#include <QtGui/QPainter>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

// A printed text on its way into the table. Its column can be set only after the anchors of all
// pieces are known, so position and cell travel together until then.
struct TPiece {
    int page = 0;
    double top = 0.0;
    // The x position the text is aligned to: right edge, centre or left edge. Right-aligned
    // amounts with a common right edge thus share a column even if their left edges differ.
    double anchor = 0.0;
    TReportCell cell;
};

// QSaveFile collects the bytes in a temporary file and replaces the target only in commit(). A
// failed open, a short write or a failed commit leaves an existing target as it was.
void WriteWholeFile(const QString &fileName, const QByteArray &bytes) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        ThrowUnwritable(fileName, file.errorString());
}

// Tests the stored type, not the look of the text: a string of digits is no number here. Dates are
// held as doubles too, so they pass, and the mask tells them apart later.
bool IsNumberCell(const TReportCell &cell) {
    return cell.value.typeId() == QMetaType::Double;
}

struct TExportState {
    TReportExportFilters filters;
};

} // namespace

// Column indexes are common to the whole report, so a column keeps its index on every page. Rows
// come out by page number, then from top to bottom. Pages without any text give an empty table
// with no columns.
TReportTable ReportTable(const TReportPages &pages) {
    std::vector<TPiece> pieces;
    for (const TReportPage &page : pages)
        for (const TReportPrimitive &item : page.items) {
            if (item.kind != TReportPrimitive::Kind::Text && item.kind != TReportPrimitive::Kind::Document)
                continue;
            TPiece piece;
            piece.page = page.number;
            piece.top = item.rect.top();
            // The lines of a wrapped text are joined, and line breaks of a document become spaces,
            // so an element yields one single-line cell.
            piece.cell.text = item.kind == TReportPrimitive::Kind::Text
                                  ? item.lines.join(u' ')
                                  : item.value.toString().replace(u'\n', u' ');
            // Blank texts are dropped before their anchor is collected; otherwise they would open
            // columns and rows of their own.
            if (piece.cell.text.trimmed().isEmpty())
                continue;
            piece.cell.value = item.value;
            piece.cell.mask = item.mask;
            piece.cell.bold = item.font.bold;
            piece.cell.alignment = item.alignment;
            // Alignments other than right and centre count as left.
            piece.anchor = item.alignment == TReportAlignment::Right    ? item.rect.right()
                           : item.alignment == TReportAlignment::Center ? item.rect.center().x()
                                                                        : item.rect.left();
            pieces.push_back(std::move(piece));
        }
    // Columns: the places where texts align, 2 mm apart at least.
    std::vector<double> anchors;
    for (const TPiece &piece : pieces)
        anchors.push_back(piece.anchor);
    std::sort(anchors.begin(), anchors.end());
    std::vector<double> starts;
    // The gap is measured to the previous anchor, not to the start of the column, so close anchors
    // chain together. Anchors 10, 11.5, 13 and 20 give the starts 10 and 20.
    for (std::size_t i = 0; i < anchors.size(); ++i)
        if (i == 0 || anchors[i] - anchors[i - 1] > 2.0)
            starts.push_back(anchors[i]);
    TReportTable table;
    table.columnCount = int(starts.size());
    // Stable, so that texts at the same height stay in the order in which they were printed.
    std::stable_sort(pieces.begin(), pieces.end(), [](const TPiece &a, const TPiece &b) {
        return a.page != b.page ? a.page < b.page : a.top < b.top;
    });
    for (std::size_t i = 0; i < pieces.size();) {
        TReportRow row;
        row.page = pieces[i].page;
        const double top = pieces[i].top;
        std::vector<TPiece *> members;
        // Heights are compared with the first piece of the row, so rows do not chain as columns
        // do. Tops 50.0, 50.6 and 51.2 give a row of the first two, and 51.2 begins the next.
        for (; i < pieces.size() && pieces[i].page == row.page && pieces[i].top - top <= 1.0; ++i)
            members.push_back(&pieces[i]);
        // Picks the last start that is not beyond the anchor: with starts 10 and 20, anchor 13
        // gives upper_bound 1 and column 0. The smallest anchor is itself a start, so the result
        // is never -1.
        for (TPiece *member : members)
            member->cell.column =
                int(std::upper_bound(starts.begin(), starts.end(), member->anchor) - starts.begin()) - 1;
        // The merge below looks only at the last cell of the row, so texts of the same column must
        // be neighbours. The filters also rely on ascending columns when they fill gaps.
        std::stable_sort(members.begin(), members.end(),
                         [](const TPiece *a, const TPiece *b) { return a->cell.column < b->cell.column; });
        for (TPiece *member : members) {
            // Two texts in the same column become one cell. Its value turns into the joined text,
            // so Excel gets a string and not just the first number; mask, weight and alignment
            // stay those of the first text.
            if (!row.cells.empty() && row.cells.back().column == member->cell.column) {
                row.cells.back().text += u' ' + member->cell.text;
                row.cells.back().value = row.cells.back().text;
                continue;
            }
            row.cells.push_back(member->cell);
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

// --- text -----------------------------------------------------------------------------------

QString TReportTextFilter::Description() const {
    return QStringLiteral("Textový soubor");
}

void TReportTextFilter::Export(const TReportPages &pages, const QString &, const QString &fileName) const {
    const TReportTable table = ReportTable(pages);
    std::vector<qsizetype> widths(std::size_t(table.columnCount), 0);
    // Widths are taken over all pages before anything is written, so columns line up through the
    // whole file.
    for (const TReportRow &row : table.rows)
        for (const TReportCell &cell : row.cells)
            widths[std::size_t(cell.column)] = std::max(widths[std::size_t(cell.column)], cell.text.size());
    QString text;
    // Starting with the page of the first row avoids a form feed at the top of the file.
    int page = table.rows.empty() ? 0 : table.rows.front().page;
    for (const TReportRow &row : table.rows) {
        if (row.page != page) {
            text += u'\f';
            page = row.page;
        }
        QString line;
        int next = 0;
        for (const TReportCell &cell : row.cells) {
            // A skipped column takes its width plus the separating space, just as a filled one
            // does. With widths 5, 3 and 8, a row with only column 2 begins after 6 + 4 = 10
            // spaces.
            for (; next < cell.column; ++next)
                line += QString(widths[std::size_t(next)] + 1, u' ');
            const int width = int(widths[std::size_t(cell.column)]);
            line += (cell.alignment == TReportAlignment::Right ? cell.text.rightJustified(width)
                                                               : cell.text.leftJustified(width)) +
                    u' ';
            next = cell.column + 1;
        }
        while (line.endsWith(u' '))
            line.chop(1);
        text += line + QStringLiteral("\r\n");
    }
    WriteWholeFile(fileName, CodePage().encodeLossy(text));
}

// --- CSV ------------------------------------------------------------------------------------

QString TReportCsvFilter::Description() const {
    return QStringLiteral("Hodnoty oddělené středníkem");
}

void TReportCsvFilter::Export(const TReportPages &pages, const QString &, const QString &fileName) const {
    const TReportTable table = ReportTable(pages);
    QString text;
    for (const TReportRow &row : table.rows) {
        // Every line has a field for each column, filled or not: with three columns and only the
        // middle one set to x, the line is ;x; and later fields keep their place. Page changes are
        // not marked.
        QStringList cells(table.columnCount);
        for (const TReportCell &cell : row.cells) {
            QString value = cell.text;
            // A field containing the separator, a quote or a line break is put in quotes, with
            // inner quotes doubled: 5" pipe becomes "5"" pipe".
            if (value.contains(u';') || value.contains(u'"') || value.contains(u'\n'))
                value = u'"' + value.replace(u'"', QStringLiteral("\"\"")) + u'"';
            cells[cell.column] = value;
        }
        text += cells.join(u';') + QStringLiteral("\r\n");
    }
    WriteWholeFile(fileName, CodePage().encodeLossy(text));
}

// --- HTML -----------------------------------------------------------------------------------

QString TReportHtmlFilter::Description() const {
    return QStringLiteral("Dokument HTML");
}

void TReportHtmlFilter::Export(const TReportPages &pages, const QString &title,
                               const QString &fileName) const {
    const TReportTable table = ReportTable(pages);
    QString html =
        QStringLiteral("<!DOCTYPE html>\n<html lang=\"cs\">\n<head>\n<meta charset=\"utf-8\">\n<title>") +
        title.toHtmlEscaped() + QStringLiteral("</title>\n</head>\n<body>\n");
    // Zero means that no table is open yet, so page numbers must not be zero. Each page with rows
    // gets a table of its own.
    int page = 0;
    for (const TReportRow &row : table.rows) {
        if (row.page != page) {
            if (page)
                html += QStringLiteral("</table>\n");
            html += QStringLiteral("<table class=\"strana\" data-strana=\"%1\">\n").arg(row.page);
            page = row.page;
        }
        html += QStringLiteral("<tr>");
        int next = 0;
        for (const TReportCell &cell : row.cells) {
            for (; next < cell.column; ++next)
                html += QStringLiteral("<td></td>");
            // Escaping comes before the bold tags are added, or the tags would be escaped as well.
            QString text = cell.text.toHtmlEscaped();
            if (cell.bold)
                text = QStringLiteral("<b>") + text + QStringLiteral("</b>");
            html += cell.alignment == TReportAlignment::Right ? QStringLiteral("<td align=\"right\">")
                                                              : QStringLiteral("<td>");
            html += text + QStringLiteral("</td>");
            next = cell.column + 1;
        }
        html += QStringLiteral("</tr>\n");
    }
    if (page)
        html += QStringLiteral("</table>\n");
    html += QStringLiteral("</body>\n</html>\n");
    WriteWholeFile(fileName, html.toUtf8());
}

// --- Excel ----------------------------------------------------------------------------------

QString TReportXlsxFilter::Description() const {
    return QStringLiteral("Sešit Excel");
}

namespace {

// The Excel number format of a mask: its decimals and thousands ("0.00", "#,##0.00").
QByteArray ExcelNumberFormat(const QString &mask) {
    // Only the first section of the mask counts. In "#,##0.00;-#,##0.00" it is "#,##0.00", which
    // has a comma and two decimals and gives "#,##0.00". Optional decimals become fixed ones:
    // "0.0#" gives "0.00".
    const QString section = mask.section(u';', 0, 0);
    const qsizetype point = section.indexOf(u'.');
    int decimals = 0;
    if (point >= 0)
        for (qsizetype i = point + 1; i < section.size() && (section[i] == u'0' || section[i] == u'#'); ++i)
            ++decimals;
    QByteArray format = section.contains(u',') ? "#,##0" : "0";
    if (decimals > 0)
        format += '.' + QByteArray(decimals, '0');
    return format;
}

// The Excel date format of a date mask ("d.m.yyyy", "hh:nn"): minutes are "n" in a mask and
// "m" next to hours in Excel; texts in quotes stay texts; other characters are taken literally.
QByteArray ExcelDateFormat(const QString &mask) {
    QString format;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        const QChar lower = c.toLower();
        if (c == u'\'' || c == u'"') {
            // The text runs to the next quote of the same kind, or to the end of the mask if there
            // is none. Double quotes inside it are removed because they would end the quoted text
            // in Excel.
            const qsizetype end = mask.indexOf(c, i + 1);
            const QString literal = mask.mid(i + 1, (end < 0 ? mask.size() : end) - i - 1);
            format += u'"' + QString(literal).remove(u'"') + u'"';
            i = end < 0 ? mask.size() : end;
        } else if (lower == u'n') {
            format += u'm';
        } else if (lower == u'd' || lower == u'm' || lower == u'y' || lower == u'h' || lower == u's') {
            format += lower;
        } else if (c == u'/') {
            format += QChar(FormatSettings::DateSeparator);
        } else if (c == u'.' || c == u':' || c == u' ' || c == u'-' || c == u',') {
            format += c;
        } else if (!c.isLetter()) {
            // The backslash makes Excel show the next character as it is. Letters that matched no
            // branch above are left out.
            format += u'\\';
            format += c;
        }
    }
    return format.toUtf8();
}

// Owns the libxlsxwriter workbook. If an exception leaves the export before Close(), the
// destructor closes the book and frees it. Copies are forbidden because each would close the same
// book.
class TWorkbook {
public:
    explicit TWorkbook(const QString &fileName)
        : m_book(workbook_new(QFile::encodeName(fileName).constData())) {}
    ~TWorkbook() {
        if (m_book)
            workbook_close(m_book);
    }
    TWorkbook(const TWorkbook &) = delete;
    TWorkbook &operator=(const TWorkbook &) = delete;
    lxw_workbook *get() const { return m_book; }
    // Closes (writes) the workbook; returns the library's error text, empty on success.
    QString Close() {
        const lxw_error error = workbook_close(m_book);
        // workbook_close frees the book even when it fails, so the pointer is cleared to keep the
        // destructor from closing it again.
        m_book = nullptr;
        return error == LXW_NO_ERROR ? QString() : QString::fromUtf8(lxw_strerror(error));
    }
    // Cells with the same number format and weight share one format object instead of adding one
    // to the book per cell. An empty number format leaves Excel's general format. The formats
    // belong to the book and must not be used after Close().
    lxw_format *Format(const QByteArray &numberFormat, bool bold) {
        const QByteArray key = numberFormat + (bold ? "|b" : "|-");
        auto it = m_formats.find(key);
        if (it != m_formats.end())
            return it->second;
        lxw_format *format = workbook_add_format(m_book);
        if (!numberFormat.isEmpty())
            format_set_num_format(format, numberFormat.constData());
        if (bold)
            format_set_bold(format);
        m_formats.emplace(key, format);
        return format;
    }

private:
    lxw_workbook *m_book;
    std::map<QByteArray, lxw_format *> m_formats;
};

} // namespace

void TReportXlsxFilter::Export(const TReportPages &pages, const QString &, const QString &fileName) const {
    // The workbook is written beside the target and renamed over it.
    QTemporaryFile part(QFileInfo(fileName).absolutePath() + QStringLiteral("/.xlsx-XXXXXX"));
    // Opening creates the file and fixes its unique name. Being in the target's directory, it can
    // later be renamed without crossing file systems.
    if (!part.open())
        ThrowUnwritable(fileName, part.errorString());
    // The library opens the file again by name; closing keeps both the file and its name. If
    // something throws later, the book is destroyed first, as it is declared after this object,
    // and the file is then removed.
    part.close();
    const TReportTable table = ReportTable(pages);
    TWorkbook book(part.fileName());
    if (!book.get())
        ThrowUnwritable(fileName, QStringLiteral("Sešit nelze vytvořit."));
    lxw_worksheet *sheet = workbook_add_worksheet(book.get(), "Sestava");
    lxw_row_t r = 0;
    for (const TReportRow &row : table.rows) {
        for (const TReportCell &cell : row.cells) {
            const auto c = lxw_col_t(cell.column);
            // Numbers are stored as numbers, with the mask turned into a cell format, so Excel can
            // calculate with them. All other cells, joined ones included, are written as text.
            if (IsNumberCell(cell)) {
                // A date is its day number (the same in Excel) with a date format.
                const QByteArray format = cell.mask.isEmpty()     ? QByteArray()
                                          : IsDateMask(cell.mask) ? ExcelDateFormat(cell.mask)
                                                                  : ExcelNumberFormat(cell.mask);
                worksheet_write_number(sheet, r, c, cell.value.toDouble(), book.Format(format, cell.bold));
            } else {
                worksheet_write_string(sheet, r, c, cell.text.toUtf8().constData(),
                                       cell.bold ? book.Format(QByteArray(), true) : nullptr);
            }
        }
        ++r;
    }
    // The library assembles the file only when the book is closed, so this is where write errors
    // show up, and it must come before the rename.
    const QString error = book.Close();
    if (!error.isEmpty())
        ThrowUnwritable(fileName, error);
    if (std::rename(QFile::encodeName(part.fileName()).constData(),
                    QFile::encodeName(fileName).constData()) != 0)
        ThrowUnwritable(fileName, QString::fromLocal8Bit(std::strerror(errno)));
    // The file now bears the target's name, so there is nothing left to delete under the temporary
    // one.
    part.setAutoRemove(false);
}

// --- RTF ------------------------------------------------------------------------------------

QString TReportRtfFilter::Description() const {
    return QStringLiteral("Dokument RTF");
}

void TReportRtfFilter::Export(const TReportPages &pages, const QString &, const QString &fileName) const {
    const TReportTable table = ReportTable(pages);
    QTextDocument document;
    QTextCursor cursor(&document);
    bool first = true;
    int page = table.rows.empty() ? 0 : table.rows.front().page;
    for (const TReportRow &row : table.rows) {
        // A new document already has one empty paragraph, which the first row uses; inserting a
        // block there would leave a blank line at the top.
        if (!first)
            cursor.insertBlock();
        if (row.page != page) {
            // An empty paragraph between pages.
            cursor.insertBlock();
            page = row.page;
        }
        first = false;
        int next = 0;
        for (const TReportCell &cell : row.cells) {
            QTextCharFormat format;
            format.setFontWeight(cell.bold ? QFont::Bold : QFont::Normal);
            QString text;
            // One tab for each column passed. A first cell in column 2 gets two tabs, and a
            // following cell in column 3 gets one more.
            for (; next <= cell.column; ++next)
                if (next > 0)
                    text += u'\t';
            cursor.insertText(text, QTextCharFormat());
            cursor.insertText(cell.text, format);
        }
    }
    WriteWholeFile(fileName, WriteRtf(document));
}

// --- PNG ------------------------------------------------------------------------------------

QString TReportPngFilter::Description() const {
    return QStringLiteral("Obrázky stran PNG");
}

// The number goes before the last suffix and the directory is kept: "sestava.png" with page 3
// gives "sestava3.png", and "sestava" gives "sestava3".
QString TReportPngFilter::PageFileName(const QString &fileName, int page) {
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? fileName : fileName.left(fileName.size() - suffix.size() - 1);
    return base + QString::number(page) + (suffix.isEmpty() ? QString() : u'.' + suffix);
}

void TReportPngFilter::Export(const TReportPages &pages, const QString &, const QString &fileName) const {
    QStringList written;
    try {
        for (const TReportPage &page : pages) {
            // The scale is in pixels per millimetre, hence the division by the 25.4 mm of an inch.
            const QImage image = RenderReportPage(page, Dpi / 25.4);
            const QString target = PageFileName(fileName, page.number);
            QSaveFile file(target);
            if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
                ThrowUnwritable(target, file.errorString());
            written << target;
        }
    } catch (...) {
        // When a page fails, the pages already written are removed, so that no incomplete set is
        // left behind; the error then goes on to the caller.
        for (const QString &file : written)
            QFile::remove(file);
        throw;
    }
}

// --- registry -------------------------------------------------------------------------------

bool TReportExportFilters::Register(std::unique_ptr<TReportExportFilter> filter) {
    // A filter is identified by its description, not its extension, so two filters may share an
    // extension. A refused filter is destroyed with the parameter. The argument must not be null.
    for (const auto &existing : m_filters)
        if (existing->Description() == filter->Description())
            return false;
    m_filters.push_back(std::move(filter));
    return true;
}

const TReportExportFilter *TReportExportFilters::ForExtension(const QString &extension) const {
    // Case does not matter. If several filters have the extension, the one registered first is
    // returned; the registry keeps ownership.
    for (const auto &filter : m_filters)
        if (filter->Extension().compare(extension, Qt::CaseInsensitive) == 0)
            return filter.get();
    return nullptr;
}

TReportExportFilters &ReportExportFilters() {
    return CurrentApplication().State<TExportState>().filters;
}

// Calling this again for the same application adds nothing, since Register refuses descriptions it
// already holds.
void RegisterStandardReportExportFilters() {
    TReportExportFilters &filters = ReportExportFilters();
    filters.Register(std::make_unique<TReportTextFilter>());
    filters.Register(std::make_unique<TReportCsvFilter>());
    filters.Register(std::make_unique<TReportHtmlFilter>());
    filters.Register(std::make_unique<TReportXlsxFilter>());
    filters.Register(std::make_unique<TReportRtfFilter>());
    filters.Register(std::make_unique<TReportPngFilter>());
}
