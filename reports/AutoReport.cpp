/*
 * Lays out a tabular report for a data set from settings, and supplies the captions and conditions
 * of print ranges. BuildAutoReport runs a one-shot builder that fills the template of a
 * TQrdReportForm, which creates, measures and finally names the printables. The column header
 * comes first: fitting it settles font size, orientation and column places, which the later bands
 * read from the builder's members. Sums line up under placed columns; the others get captioned
 * lines of their own. VzhledSettings reads settings from an ini definition, and CreateAutoTemplate
 * saves the result to a file.
 */
#include "reports/AutoReport.h"

#include "lib/FFilter.h"
#include "lib/FTable.h"
#include "lib/IniFiles.h"
#include "lib/MarkedRows.h"
#include "lib/SqlTexts.h"
#include "lib/TextUtils.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TNumericFields.h"
#include "platform/report/ReportFunctions.h"
#include "platform/report/ReportTemplateFile.h"
#include "platform/report/ReportTextLayout.h"
#include "system/Firmy.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// The section that VzhledSettings reads its single values from; the name=value lists are sections
// of their own.
const QString kVzhled = QStringLiteral("Vzhled");
// The characters that keep a field out of the columns (its printable's name could not hold them).
const QString kNoColumnChars = QStringLiteral(" /\\&%-");
constexpr int kCentralEuropean = 238;
// Horizontal gap in layout units between columns and between a caption and its value. A sum under
// a column is also widened to the left by this much.
constexpr double kColumnGap = 10;

using TARColumns = std::vector<std::pair<QString, TARColumnInfo>>;

// "name=value" lines: the value of the name (letter case ignored); empty when absent.
QString LineValue(const QStringList &lines, const QString &name) {
    // The first matching line wins when a name occurs twice. A name present with an empty value
    // gives the same result as a missing one, so callers treat both as not set.
    for (const QString &line : lines) {
        QString key, value;
        SplitNameValue(line, key, value);
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QString();
}

// The field in an expression: "ds.F", or "ds.[F]" for a name that is no plain name.
QString FieldRef(const QString &ds, const QString &field) {
    // The empty test has to stand before field[0]. With ds "Data", the field "Kod" gives Data.Kod,
    // while "2rok" and "A B" give Data.[2rok] and Data.[A B].
    const bool plain =
        !field.isEmpty() && (field[0].isLetter() || field[0] == u'_') &&
        std::all_of(field.begin(), field.end(), [](QChar c) { return c.isLetterOrNumber() || c == u'_'; });
    return ds + u'.' + (plain ? field : u'[' + field + u']');
}

// Names separated by ";", blanks around them dropped.
QStringList SplitNames(const QString &text) {
    // Order and duplicates are kept: "A; ;B" gives A and B. For group fields the order is the
    // nesting, outermost first.
    QStringList names;
    for (const QString &part : text.split(u';'))
        if (const QString name = part.trimmed(); !name.isEmpty())
            names << name;
    return names;
}

// Shared by the column titles, the detail cells and the sums, so that a title, its values and
// their total keep to the same side.
TReportAlignment FieldAlignment(const TField *field) {
    switch (field->Alignment()) {
    case taRightJustify:
        return TReportAlignment::Right;
    case taCenter:
        return TReportAlignment::Center;
    default:
        return TReportAlignment::Left;
    }
}

// The mask of a floating-point field: its display format; amounts (no format, or two decimals
// without thousands as the edit grids show them) print with thousands and two decimals.
QString FloatMask(const TField *field) {
    // Fields of other classes get an empty mask. With the mask ",0.00" the amount 1234.5 prints
    // with a thousands separator and two decimals.
    const auto *number = qobject_cast<const TFloatField *>(field);
    if (!number)
        return QString();
    const QString format = number->DisplayFormat();
    if (format.isEmpty() || format == u"#0.00" || format == u"0.00")
        return QStringLiteral(",0.00");
    return format;
}

bool IsLogical(const TField *field) {
    return field->DataType() == ftBoolean;
}

// Whether the rectangle meets a printable of the band other than those excepted.
bool AreaTaken(const TReportBand &band, const QRectF &area,
               std::initializer_list<const TReportElement *> except) {
    // QRectF counts rectangles that merely share an edge as not meeting, so printables may stand
    // directly side by side. The sizes compared are those of the layout; stretching at print time
    // plays no part.
    for (const auto &element : band.Elements()) {
        if (std::find(except.begin(), except.end(), element.get()) != except.end())
            continue;
        if (area.intersects(QRectF(element->Left, element->Top, element->Width, element->Height)))
            return true;
    }
    return false;
}

// Gives 0 for a band without printables. It counts what the band holds at the moment of the call,
// so callers measure before adding a printable that has to go below the rest.
double LowestBottom(const TReportBand &band) {
    double bottom = 0;
    for (const auto &element : band.Elements())
        bottom = std::max(bottom, element->Top + element->Height);
    return bottom;
}

// One build of a layout.
class TAutoReportBuilder {
public:
    TAutoReportBuilder(TQrdReportForm &designer, TDataSet &dataSet, const TAutoReportSettings &settings)
        : m_designer(designer), m_report(designer.Report()), m_dataSet(dataSet), m_settings(settings),
          m_ds(dataSet.objectName()) {}

    // The order of the steps matters. BuildColumnHeader leaves behind the final m_font, the
    // orientation and the Placed, Left, Top and Width of the columns; the bands after it take
    // their font, band width and positions from these. NameComponents comes last because it
    // compares the names of all the printables.
    void Build() {
        // Portrait is the start of a build. Orientation 2 turns the page further down, before
        // anything is measured, and 0 lets BuildColumnHeader turn it when the columns do not fit.
        m_report.SetOrientation(TReportOrientation::Portrait);
        m_font = m_settings.Font ? *m_settings.Font : TReportFont{};
        if (!m_settings.Font) {
            m_font.name = QStringLiteral("Arial");
            m_font.size = 8;
        }
        // Set after the copy, so it also replaces the charset of a font given in the settings.
        m_font.charset = kCentralEuropean;
        m_report.LeftMargin = m_settings.LeftMargin;
        m_report.TopMargin = m_settings.TopMargin;
        m_report.RightMargin = m_settings.RightMargin;
        m_report.BottomMargin = m_settings.BottomMargin;
        m_report.DataSet = m_ds;
        // A font that cannot be measured counts as below every minimum.
        m_minSize = std::max(m_settings.MinFontSize, 1);
        // Leaving here gives a template with its margins and data set name set but no bands added.
        if (m_font.size < m_minSize)
            return;
        const QStringList groups = SplitNames(m_settings.GroupFields);
        // With no columns listed, the visible order is that of the data set's fields, without the
        // group fields, whose values stand in the group headers. A group field listed explicitly
        // stays a column.
        QStringList columns = SplitNames(m_settings.Columns);
        if (columns.isEmpty())
            for (TField *field : m_dataSet.Fields())
                if (!groups.contains(field->FieldName(), Qt::CaseInsensitive))
                    columns << field->FieldName();
        // Infos drops names the data set does not have, and levels are numbered after that: with
        // "A;X;B" and no field X, B becomes level 2.
        m_groups = Infos(groups);
        m_columns = Infos(columns);
        m_sums = Infos(SplitNames(m_settings.SumFields));
        if (!m_settings.DirectionField.isEmpty())
            m_direction = m_dataSet.FindField(m_settings.DirectionField);
        // Needed for the empty-report title: its band prints under IsEmpty, which can hold only
        // when a report without rows is printed at all.
        m_report.PrintIfEmpty = true;
        m_report.ReportTitle = m_settings.Title;
        if (m_settings.Orientation == 2)
            m_report.SetOrientation(TReportOrientation::Landscape);

        BuildColumnHeader();
        BuildEmptyTitle();
        if (m_settings.ShowPageHeader)
            BuildPageHeader();
        BuildDetail();
        if (!m_sums.empty() || m_settings.ShowRecordCount || m_settings.ShowLevelMarks)
            BuildSummary();
        for (std::size_t i = 0; i < m_groups.size(); ++i)
            BuildGroup(int(i) + 1, m_groups[i].second.Field);
        m_designer.NameComponents();
    }

private:
    // The list entries of the names whose fields the dataset has.
    TARColumns Infos(const QStringList &names) const {
        // The limits are looked up by the name as listed. Text that is no whole number makes toInt
        // return 0, and PlaceColumns takes 0 as no limit. A width factor that is not a positive
        // number leaves the default in place.
        TARColumns infos;
        for (const QString &name : names) {
            TField *field = m_dataSet.FindField(name);
            if (!field)
                continue;
            TARColumnInfo info;
            info.Field = field;
            bool ok = false;
            const QString min = LineValue(m_settings.MinWidths, name);
            if (!min.isEmpty())
                info.MinWidth = min.toInt(&ok);
            const QString max = LineValue(m_settings.MaxWidths, name);
            if (!max.isEmpty())
                info.MaxWidth = max.toInt(&ok);
            const QString factor = LineValue(m_settings.WidthFactors, name);
            if (!factor.isEmpty()) {
                const double value = factor.toDouble(&ok);
                if (ok && value > 0)
                    info.WidthFactor = value;
            }
            infos.emplace_back(name, info);
        }
        return infos;
    }

    // The field's title in the layout: the settings' one, else its display label.
    QString Heading(const TField *field) const {
        const QString title = LineValue(m_settings.Labels, field->FieldName());
        return title.isEmpty() ? field->DisplayLabel() : title;
    }

    // The name tested is the one from the list, since the printables are named after it. A refused
    // column stays in m_columns with Placed false, so a sum for it goes to a captioned line.
    static bool MayBeColumn(const TField *field, const QString &name) {
        if (!field->Visible() || field->IsBlob())
            return false;
        return std::none_of(name.begin(), name.end(), [](QChar c) { return kNoColumnChars.contains(c); });
    }

    // One pass of placing the columns into the column header; false when a column did not fit
    // (without wrapping: the columns from that one on are left out).
    bool PlaceColumns(bool wrap) {
        // An earlier pass, at another font size or orientation, may have left labels and Placed
        // flags behind; both are cleared so that the columns are laid out from nothing.
        while (!m_columnHeader->Elements().empty())
            m_columnHeader->RemoveElement(m_columnHeader->Elements().back().get());
        for (auto &[name, info] : m_columns)
            info.Placed = false;
        const double bandWidth = m_report.BandWidth();
        const double height = m_designer.LineHeight(m_font);
        int y = 0;
        int x = 0;
        for (auto &[name, info] : m_columns) {
            if (!MayBeColumn(info.Field, name))
                continue;
            // The label is created with a run of X as long as the field's display width, to
            // measure a typical value. The real title replaces it afterwards, which is why the
            // label's size is set by hand below.
            const QString measure(info.Field->DisplayWidth(), u'X');
            TReportLabel *label = m_designer.CreateLabel(*m_columnHeader, measure, x, y, m_font);
            label->Name = QStringLiteral("Txt") + UpperFirst(name);
            label->AutoSize = false;
            label->Alignment = FieldAlignment(info.Field);
            label->Caption = Heading(info.Field);
            label->AutoStretch = true;
            label->WordWrap = true;
            label->Height = height;
            // The rules apply in order, each able to override those before it: the scaled sample,
            // the longest word of the title, the minimum, and last the maximum. With 40 for the
            // sample, 55 for the longest word, minimum 80 and maximum 60, the width becomes 60.
            int width = int(std::lround(m_designer.TextWidth(m_font, measure) * info.WidthFactor));
            // The title may break between its words, never inside one ("Zaúčtováno" over a
            // one-letter field would stand one letter a line).
            for (const QString &word : label->Caption.split(u' ', Qt::SkipEmptyParts))
                width = std::max(width, int(std::ceil(m_designer.TextWidth(m_font, word))));
            if (info.MinWidth > 0)
                width = std::max(width, info.MinWidth);
            if (info.MaxWidth > 0)
                width = std::min(width, info.MaxWidth);
            label->Width = width;
            // The gap after the column counts too: in a band 700 wide, a column at 600 with width
            // 95 gives 705 and does not fit, although its right edge is at 695.
            x = int(label->Left) + width + int(kColumnGap);
            if (x > bandWidth) {
                if (!wrap) {
                    m_columnHeader->RemoveElement(label);
                    // The refused label is removed, and its column and the following ones keep
                    // Placed false, so BuildDetail skips them and their sums get captioned lines.
                    return false;
                }
                // The column moves to the start of a new row, one unit below the previous one:
                // with rows 13 high the tops are 0, 14, 28. A column wider than the band is still
                // placed, and the column after it wraps again.
                y = int(label->Height) + y + 1;
                label->Left = 0;
                label->Top = y;
                x = width + int(kColumnGap);
            }
            // BuildDetail and AddSumLines put their printables at these places, so they have to
            // match the label after a possible wrap.
            info.Top = int(label->Top);
            info.Left = int(label->Left);
            info.Width = width;
            info.Placed = true;
        }
        return true;
    }

    // Passes without wrapping while the font may shrink; the font stays at the size that fits.
    bool FitShrinking() {
        // When no size fits, the font is left one step below the minimum: from 8 with minimum 6
        // the passes run at 8, 7 and 6, and the size ends at 5. The caller has to restore it
        // before using m_font again.
        for (; m_font.size >= m_minSize; m_font.size -= 1)
            if (PlaceColumns(false))
                return true;
        return false;
    }

    void BuildColumnHeader() {
        // Built even when the settings hide it, because the fitting happens in this band and
        // BuildDetail takes its height from it. The child band below it draws the underline with
        // its top frame and is tied to it by name.
        m_columnHeader = m_designer.CreateBand(TBandKind::ColumnHeader, QStringLiteral("ZahlaviSloupcu"));
        TReportBand *underline =
            m_designer.CreateBand(TBandKind::Child, QStringLiteral("ZahlaviSloupcuPodtrzeni"), 5);
        underline->ParentBand = m_columnHeader->Name;
        underline->Frame.top = true;
        const double start = m_font.size;
        bool fits = FitShrinking();
        // Only orientation 0 may turn the page. The second round starts again from the original
        // font size, so a landscape page with large type is tried before giving up; if that fails
        // too, the page goes back to portrait.
        if (!fits && m_settings.Orientation == 0) {
            m_font.size = start;
            m_report.SetOrientation(TReportOrientation::Landscape);
            fits = FitShrinking();
            if (!fits)
                m_report.SetOrientation(TReportOrientation::Portrait);
        }
        // The last resort uses the original size, not the smallest one. With WrapColumns the
        // columns run over several rows; without it those past the edge are left out. The
        // orientation has to be settled before, since PlaceColumns reads the band width.
        if (!fits) {
            m_font.size = start;
            PlaceColumns(m_settings.WrapColumns);
        }
        m_columnHeader->Height = LowestBottom(*m_columnHeader) + 2;
        m_columnHeader->Enabled = m_settings.ShowColumnHeader;
    }

    // The counterpart of the Detail and CelkoveSoucty bands: its expression is IsEmpty where
    // theirs is IsNotEmpty, so the text stands in place of the rows and totals.
    void BuildEmptyTitle() {
        TReportBand *title = m_designer.CreateBand(TBandKind::Title, QStringLiteral("ZahlaviSestavy"));
        title->Frame.top = true;
        title->Frame.bottom = true;
        title->Expression = QStringLiteral("IsEmpty('%1')").arg(m_ds);
        TReportLabel *label = m_designer.CreateLabel(*title, m_settings.EmptyText, 0, 8, m_font);
        label->Name = QStringLiteral("PrazdnaSestava");
        label->Left = std::floor((m_report.BandWidth() - label->Width) / 2);
        // The label starts at 8, so this leaves 8 units above and below it.
        title->Height = label->Height + 2 * 8;
    }

    void BuildPageHeader() {
        TReportBand *header = m_designer.CreateBand(TBandKind::PageHeader, QStringLiteral("ZahlaviStrany"));
        const double bandWidth = m_report.BandWidth();
        const double lineHeight = m_designer.LineHeight(m_font);
        // The width comes from a sample of the longest expected text, as the real value is known
        // only at print time. The left edge follows from the width, which therefore has to be set
        // first.
        const auto rightAligned = [&](TReportExpr *expr, const QString &sample) {
            expr->AutoSize = true;
            expr->Alignment = TReportAlignment::Right;
            expr->Width = std::ceil(m_designer.TextWidth(m_font, sample));
            expr->Height = lineHeight;
            expr->Left = bandWidth - expr->Width;
        };
        // Created even when page numbers are hidden, because the second line is placed from its
        // bottom: with a line height of 13 the page number ends at 13 and the date and
        // NastavenaFirma start at 14.
        TReportExpr *page = AddReportExpression(
            *header, QStringLiteral("'%1 '+PAGENUMBER").arg(QStringLiteral("Strana")), 0, &m_font, 0);
        page->Name = QStringLiteral("CisloStrany");
        rightAligned(page, QStringLiteral("Strana 9999"));
        page->Enabled = m_settings.ShowPageNumber;
        const double line1Bottom = page->Top + page->Height;
        const double line2 = line1Bottom + 1;
        // Mode 0 prints no date, 1 the date alone, and other values the date with the time.
        if (m_settings.DateMode != 0) {
            const bool dateOnly = m_settings.DateMode == 1;
            TReportExpr *date = AddReportExpression(
                *header, dateOnly ? QStringLiteral("Date") : QStringLiteral("Date+' '+Time"), 0, &m_font,
                line2);
            date->Name = QStringLiteral("DatumCas");
            rightAligned(date,
                         dateOnly ? QStringLiteral("31.12.2099") : QStringLiteral("31.12.2099 23:59:59"));
            date->Enabled = m_settings.ShowPageNumber;
        }
        TReportFont bold = m_font;
        bold.bold = true;
        TReportLabel *title = m_designer.CreateLabel(*header, m_settings.Title, 0, 0, bold);
        title->Name = QStringLiteral("NazevSestavy");
        TReportExpr *firma =
            AddReportExpression(*header, QStringLiteral("NastavenaFirma"), 0, &m_font, line2);
        firma->Name = QStringLiteral("NastavenaFirma");
        firma->AutoSize = true;
        firma->Height = lineHeight;
        firma->Width = bandWidth / 2;
        double last = firma->Top + firma->Height;
        if (!m_settings.SelectionText.isEmpty()) {
            TReportLabel *selection =
                m_designer.CreateLabel(*header, m_settings.SelectionText, 0, last + 1, m_font);
            selection->Name = QStringLiteral("PodminkaVyberu");
            selection->AutoSize = false;
            selection->AutoStretch = true;
            selection->Width = bandWidth;
            // One line for each line break plus one, so "A\nB" reserves two. Lines too long for
            // the band are left to AutoStretch.
            selection->Height =
                lineHeight * std::max<qsizetype>(1, m_settings.SelectionText.count(u'\n') + 1);
            last = selection->Top + selection->Height;
        }
        header->Height = line1Bottom + 1 + last + 1;
    }

    void BuildDetail() {
        TReportBand *detail = m_designer.CreateBand(TBandKind::Detail, QStringLiteral("Detail"));
        detail->Expression = QStringLiteral("IsNotEmpty('%1')").arg(m_ds);
        const double height = m_designer.LineHeight(m_font);
        for (auto &[name, info] : m_columns) {
            // Columns without a place in the header get no cell, which keeps titles and cells
            // matched one to one.
            if (!info.Placed)
                continue;
            TReportElement *element = nullptr;
            // A logical value prints as Ano or Ne, which takes an expression instead of a plain
            // data text. Both kinds get the same name, size and alignment below.
            if (IsLogical(info.Field)) {
                element = AddReportExpression(
                    *detail, QStringLiteral("IF(%1,'Ano','Ne')").arg(FieldRef(m_ds, info.Field->FieldName())),
                    info.Left, &m_font, info.Top);
            } else {
                TReportDBText *text = m_designer.CreateDBText(*detail, m_ds, info.Field->FieldName());
                text->Mask = FloatMask(info.Field);
                text->Font = m_font;
                text->Left = info.Left;
                text->Top = info.Top;
                element = text;
            }
            element->Name = UpperFirst(name);
            element->Width = info.Width;
            element->Height = height;
            element->Alignment = FieldAlignment(info.Field);
            element->AutoSize = false;
            element->AutoStretch = true;
            element->WordWrap = false;
        }
        // Without a placed column the header is 2 high, and 2 - 3 would give -1; the lower bound
        // keeps the height at 0.
        detail->Height = std::max(0.0, m_columnHeader->Height - 3);
        detail->Enabled = !m_settings.SumsOnly;
    }

    // The rows a sum line sums: all of them, or those of income or of expense; the word that
    // names them before a sum and in the names of its printables.
    enum class TSmer { All, Income, Expense };
    // The printed word, with its accents; SmerName gives the plain-letter form used in the names
    // of printables.
    static QString SmerText(TSmer smer) {
        return smer == TSmer::Income    ? QStringLiteral("Příjmy")
               : smer == TSmer::Expense ? QStringLiteral("Výdaje")
                                        : QStringLiteral("Celkem");
    }
    static QString SmerName(TSmer smer) {
        return smer == TSmer::Income    ? QStringLiteral("Prijmy")
               : smer == TSmer::Expense ? QStringLiteral("Vydaje")
                                        : QStringLiteral("Celkem");
    }

    // The test that a row's direction is one of the values: "(ds.F='P')", several joined by OR.
    QString DirectionTest(const QStringList &values) const {
        // Requires m_direction, which holds because the split sums are requested only after
        // SplitByDirection has found it set. Several values are wrapped in one more pair of
        // brackets: P and X give ((ds.F='P') OR (ds.F='X')).
        QStringList tests;
        for (const QString &value : values)
            tests << QStringLiteral("(%1='%2')").arg(FieldRef(m_ds, m_direction->FieldName()), value);
        return tests.size() == 1 ? tests.front() : u'(' + tests.join(QStringLiteral(" OR ")) + u')';
    }

    // Makes a bold sum and leaves its width to the caller. For income with the value P the
    // expression is SUM(IF((ds.Smer='P'),ds.Castka,0)), so rows of the other direction add 0. The
    // name joins direction, column and level: CelkemCastkaS1 in the first group's footer,
    // CelkemCastka in the summary.
    TReportExpr *SumExpression(TReportBand &band, const TARColumnInfo &info, const QString &name, int level,
                               double left, double top, TSmer smer = TSmer::All) {
        TReportFont bold = m_font;
        bold.bold = true;
        const QString field = FieldRef(m_ds, info.Field->FieldName());
        QString expression = QStringLiteral("SUM(%1)").arg(field);
        if (smer != TSmer::All)
            expression = QStringLiteral("SUM(IF(%1,%2,0))")
                             .arg(DirectionTest(smer == TSmer::Income ? m_settings.IncomeValues
                                                                      : m_settings.ExpenseValues),
                                  field);
        TReportExpr *sum = AddReportExpression(band, expression, left, &bold, top);
        sum->Name = Leveled(SmerName(smer) + UpperFirst(name), level);
        sum->Alignment = FieldAlignment(info.Field);
        sum->Transparent = true;
        // Makes the sum start again after it prints; otherwise a group's footer would carry on the
        // total of the group before it.
        sum->ResetAfterPrint = true;
        sum->Mask = FloatMask(info.Field);
        sum->Height = m_designer.LineHeight(bold);
        return sum;
    }

    // Level 0 is the summary and gets no suffix; groups count from 1. This keeps the same sum
    // apart in different footers.
    static QString Leveled(const QString &name, int level) {
        return level == 0 ? name : name + QStringLiteral("S%1").arg(level);
    }

    // The pointer leads into m_columns, which must not grow or shrink while it is in use; after
    // Build has filled the list, its size stays the same.
    const TARColumnInfo *PlacedColumn(const QString &name) const {
        for (const auto &[column, info] : m_columns)
            if (info.Placed && column.compare(name, Qt::CaseInsensitive) == 0)
                return &info;
        return nullptr;
    }

    // Whether the rows of the level may run both ways: a direction field is set and no group of
    // it encloses the level.
    bool SplitByDirection(int level) const {
        if (!m_direction)
            return false;
        // Inside a group by the direction the rows run one way, so two lines would leave one at
        // zero. With groups Ucet and Smer, where Smer is the direction, levels 0 and 1 are split
        // and level 2 is not.
        for (int i = 0; i < level && i < int(m_groups.size()); ++i)
            if (m_groups[std::size_t(i)].second.Field == m_direction)
                return false;
        return true;
    }

    // Fills a footer or the summary in steps: sums under their columns, direction labels at the
    // left edge, captioned lines for sums without a column, then the record count or level marks.
    // The steps test what is already in the band, so their order decides what stands where.
    void AddSumLines(TReportBand &band, int level, bool separator) {
        const double lineHeight = m_designer.LineHeight(m_font);
        const bool split = SplitByDirection(level);
        // The rows of one sum line each: all rows, or income and expense on two lines.
        const std::vector<TSmer> smery =
            split ? std::vector<TSmer>{TSmer::Income, TSmer::Expense} : std::vector<TSmer>{TSmer::All};
        // The bottom of what is taken so far. Content starts at 4 to leave room for the separator
        // line at the top.
        double d = 4;
        std::vector<const std::pair<QString, TARColumnInfo> *> unplaced;
        std::vector<double> placedTops;
        for (const auto &sum : m_sums) {
            const TARColumnInfo *column = PlacedColumn(sum.first);
            if (!column) {
                unplaced.push_back(&sum);
                continue;
            }
            // The sum keeps the column's right edge and gains the gap on the left, for totals
            // longer than single values: a column at 110 with width 60 gets a sum at 100 with
            // width 70, both ending at 170.
            const double width = column->Width + kColumnGap;
            double top = column->Top + 4;
            for (TSmer smer : smery) {
                TReportExpr *expr = SumExpression(band, sum.second, sum.first, level,
                                                  column->Left + column->Width - width, top, smer);
                expr->Width = width;
                // Columns of the same header row give equal tops; keeping each top once yields one
                // direction label per row of sums, not one per column.
                if (std::find(placedTops.begin(), placedTops.end(), top) == placedTops.end())
                    placedTops.push_back(top);
                top += expr->Height;
            }
            d = std::max(d, LowestBottom(band));
        }
        // The direction of each row of sums under the columns, at the left edge.
        if (split)
            for (std::size_t i = 0; i < placedTops.size(); ++i) {
                // A column adds its income top before its expense top, so with tops 4 and 17 index
                // 0 is income and index 1 expense.
                const TSmer smer = smery[i % smery.size()];
                TReportLabel *label =
                    m_designer.CreateLabel(band, SmerText(smer) + u':', 0, placedTops[i], m_font);
                label->Name = Leveled(QStringLiteral("Txt") + SmerName(smer), level);
            }
        // The direction labels already hold the left edge of the first line, so neither a
        // captioned sum nor the record count may move up there.
        bool lineAdded = split && !placedTops.empty();
        for (const auto *sum : unplaced)
            for (TSmer smer : smery) {
                const QString caption =
                    QStringLiteral("%1: %2").arg(SmerText(smer), Heading(sum->second.Field));
                TReportLabel *label = m_designer.CreateLabel(band, caption, 0, d + 1, m_font);
                label->Name = Leveled(QStringLiteral("Txt") + SmerName(smer) + UpperFirst(sum->first), level);
                TReportExpr *expr = SumExpression(band, sum->second, sum->first, level,
                                                  label->Left + label->Width + kColumnGap, d + 1, smer);
                expr->AutoSize = true;
                expr->Width = std::ceil(
                    m_designer.TextWidth(expr->Font, QString(sum->second.Field->DisplayWidth(), u'9')));
                // The first captioned sum tries to share the top line with the sums under the
                // columns. It moves up to 4 only if the strip from the left edge to its own right
                // end is free; label and expression are excepted because they already stand in the
                // band.
                if (!lineAdded) {
                    const QRectF area(0, 4, expr->Left + expr->Width, std::max(label->Height, expr->Height));
                    if (!AreaTaken(band, area, {label, expr})) {
                        label->Top = 4;
                        expr->Top = 4;
                    }
                }
                d = std::max(label->Top + label->Height, expr->Top + expr->Height) + 1;
                lineAdded = true;
            }
        if (m_settings.ShowRecordCount || m_settings.ShowLevelMarks) {
            // The number of stars shows the depth of the group. At level 2 with both options on,
            // the text is the record count followed by two blanks and **.
            const QString stars(level, u'*');
            QString expression;
            QString name;
            QString sample;
            if (m_settings.ShowRecordCount) {
                expression = QStringLiteral("'%1: '+COUNT").arg(QStringLiteral("Záznamů"));
                sample = QStringLiteral("Záznamů: 9999999");
                if (m_settings.ShowLevelMarks) {
                    expression += QStringLiteral("+'  %1'").arg(stars);
                    sample += QStringLiteral("  ") + stars;
                }
                name = Leveled(QStringLiteral("PocetZaznamu"), level);
            } else {
                expression = QStringLiteral("'%1'").arg(stars);
                sample = stars;
                name = level == 0 ? QStringLiteral("ZnackaS") : QStringLiteral("ZnackaS%1").arg(level);
            }
            // Measured before the count is added, as the count itself would otherwise raise the
            // result.
            const double lowest = LowestBottom(band);
            TReportExpr *count = AddReportExpression(band, expression, 0, &m_font, 4);
            count->Name = name;
            count->AutoSize = true;
            count->ResetAfterPrint = true;
            count->Transparent = true;
            count->Width = std::ceil(m_designer.TextWidth(m_font, sample));
            count->Height = lineHeight;
            // Below a captioned or labelled line the count goes under everything. Otherwise it
            // stays at 4 beside the sums unless one of them is in its way.
            if (lineAdded)
                count->Top = lowest;
            else if (AreaTaken(band, QRectF(0, 4, count->Width, count->Height), {count}))
                count->Top = lowest + 1;
        }
        // The line is 1 high at the very top, above the sums, which start at 4.
        if (separator) {
            TReportShape *line = m_designer.CreateHorLine(band);
            line->Left = 0;
            line->Top = 0;
            line->Width = m_report.BandWidth();
            line->Height = 1;
        }
        band.Height = LowestBottom(band) + 2;
    }

    void BuildSummary() {
        TReportBand *summary = m_designer.CreateBand(TBandKind::Summary, QStringLiteral("CelkoveSoucty"));
        summary->Expression = QStringLiteral("IsNotEmpty('%1')").arg(m_ds);
        AddSumLines(*summary, 0, m_settings.SummarySeparator);
    }

    // Level counts from 1 for the outermost group. The header names its footer before that band
    // exists, so the same footerName has to be used for both.
    void BuildGroup(int level, TField *field) {
        const QString fu = UpperFirst(field->FieldName());
        const QString footerName = QStringLiteral("PataSkupinyS%1").arg(level);
        TReportBand *header =
            m_designer.CreateBand(TBandKind::GroupHeader, QStringLiteral("ZahlaviSkupinyS%1").arg(level));
        header->GroupExpression = FieldRef(m_ds, field->FieldName());
        header->Master = QString(); // the report
        header->FooterBand = footerName;
        // Only the outermost group can start a new page; inner groups follow on within it.
        header->ForceNewPage = level == 1 && m_settings.NewPageForFirstGroup;
        TReportLabel *label =
            m_designer.CreateLabel(*header, QStringLiteral("%1:").arg(Heading(field)), 0, 3, m_font);
        label->Name = QStringLiteral("Txt%1S%2").arg(fu).arg(level);
        TReportFont bold = m_font;
        bold.bold = true;
        TReportExpr *value = AddReportExpression(*header, FieldRef(m_ds, field->FieldName()),
                                                 label->Left + label->Width + kColumnGap, &bold, 3);
        value->Name = QStringLiteral("%1S%2").arg(fu).arg(level);
        value->AutoSize = true;
        value->Mask = FloatMask(field);
        value->Height = m_designer.LineHeight(bold);
        value->Width = std::ceil(m_designer.TextWidth(bold, QString(field->DisplayWidth(), u'X')));
        header->Height = LowestBottom(*header) + 2;
        header->Enabled = m_settings.ShowGroupHeader;
        TReportBand *footer = m_designer.CreateBand(TBandKind::GroupFooter, footerName);
        // The footer is made even when there is nothing to sum, because the header refers to it by
        // name.
        AddSumLines(*footer, level, m_settings.GroupSeparator);
    }

    TQrdReportForm &m_designer;
    TReportTemplate &m_report;
    TDataSet &m_dataSet;
    // Held by reference, like the designer and the data set; all three have to outlive the
    // builder, which lasts for one Build call.
    const TAutoReportSettings &m_settings;
    const QString m_ds;
    TReportFont m_font;
    int m_minSize = 1;
    TARColumns m_columns;
    TARColumns m_sums;
    TARColumns m_groups;
    TReportBand *m_columnHeader = nullptr;
    // The field of the rows' direction when the sums are split by it; null otherwise.
    TField *m_direction = nullptr;
};

// NastavenaFirma: the name of the open accounting unit; empty when none is open.
class TNastavenaFirmaFunction final : public TReportFunction {
public:
    TReportValue Calculate(const std::vector<TReportValue> &, const TReportFunctionContext &) const override {
        // The report may be evaluated without a running application or an open unit. Both cases
        // print an empty text, and the unit is asked for its firm only after IsFirmaOpen.
        if (!HasSystemApp())
            return TReportValue::Text(QString());
        TUnitDataProvider &unit = SystemApp().Providers().UnitData();
        const TBoFirma *firma = unit.IsFirmaOpen() ? unit.CurrentFirma() : nullptr;
        return TReportValue::Text(firma ? firma->Nazev : QString());
    }
};

} // namespace

// ---- settings of a definition --------------------------------------------------------------------

TAutoReportSettings VzhledSettings(TExIniFile &ini) {
    // The title, the selection text, the margins and the width factors are not read here; they
    // keep their defaults until the caller sets them.
    TAutoReportSettings s;
    s.EmptyText =
        ini.ReadString(kVzhled, QStringLiteral("SestavaJePrazdna"), QStringLiteral("sestava je prázdná"));
    s.Columns = ini.ReadString(kVzhled, QStringLiteral("Sloupce"), QString());
    s.SumFields = ini.ReadString(kVzhled, QStringLiteral("SouctyPro"), QString());
    s.GroupFields = ini.ReadString(kVzhled, QStringLiteral("SkupinyPodle"), QString());
    // "Field", or "Field;income values;expense values" with the values separated by ","; values
    // not given stay P and V.
    const QStringList smer =
        ini.ReadString(kVzhled, QStringLiteral("SouctyPodleSmeru"), QString()).split(u';');
    // QStringList::value gives an empty string for a missing part, so an absent key leaves the
    // direction field empty and the sums unsplit.
    s.DirectionField = smer.value(0).trimmed();
    // "Smer;P,X;Z" sets income to P and X and expense to Z, while "Smer;;Z" replaces the expense
    // values alone.
    for (const auto &[part, values] : {std::pair{1, &s.IncomeValues}, std::pair{2, &s.ExpenseValues}})
        if (const QStringList given = smer.value(part).split(u',', Qt::SkipEmptyParts); !given.isEmpty())
            *values = given;
    s.DateMode = ini.ReadInteger(kVzhled, QStringLiteral("FormatDatumu"), 1);
    s.Orientation = ini.ReadInteger(kVzhled, QStringLiteral("Orientace"), 0);
    s.NewPageForFirstGroup = ini.ReadBool(kVzhled, QStringLiteral("OddelitSkupinu1Urovne"), false);
    s.SumsOnly = ini.ReadBool(kVzhled, QStringLiteral("PouzeSoucty"), false);
    s.WrapColumns = ini.ReadBool(kVzhled, QStringLiteral("LzeZalomitRadek"), true);
    TReportFont font;
    font.name = ini.ReadString(kVzhled, QStringLiteral("Font"), QStringLiteral("Arial"));
    font.size = ini.ReadInteger(kVzhled, QStringLiteral("FontVelikost"), 8);
    font.charset = kCentralEuropean;
    s.Font = font;
    s.MinFontSize = ini.ReadInteger(kVzhled, QStringLiteral("MinVelikostFontu"), 2);
    s.ShowPageHeader = ini.ReadBool(kVzhled, QStringLiteral("ZobrazitZahlaviStrany"), true);
    s.ShowPageNumber = ini.ReadBool(kVzhled, QStringLiteral("ZobrazitCisloStrany"), true);
    s.ShowColumnHeader = ini.ReadBool(kVzhled, QStringLiteral("ZobrazitZahlaviSloupcu"), true);
    s.ShowGroupHeader = ini.ReadBool(kVzhled, QStringLiteral("ZobrazitZahlaviSkupiny"), true);
    s.ShowLevelMarks = ini.ReadBool(kVzhled, QStringLiteral("ZobrazitUrovenZanoreniSkupiny"), true);
    s.ShowRecordCount = ini.ReadBool(kVzhled, QStringLiteral("ZobrazitPocetZaznamu"), true);
    s.GroupSeparator = ini.ReadBool(kVzhled, QStringLiteral("ZobrazitOddelovacSkupin"), true);
    s.SummarySeparator = ini.ReadBool(kVzhled, QStringLiteral("ZobrazitOddelovacCelkovychSouctu"), true);
    // The numbers in these sections enter the column widths as they are, in the units of the
    // layout. The keys are the column names as listed in Sloupce.
    s.MinWidths = ini.ReadSectionValues(QStringLiteral("MinSirkaMM"));
    s.MaxWidths = ini.ReadSectionValues(QStringLiteral("MaxSirkaMM"));
    s.Labels = ini.ReadSectionValues(QStringLiteral("Nazev2Navesti"));
    return s;
}

// ---- the host of a layout ------------------------------------------------------------------------

TQrdReportForm::TQrdReportForm()
    : m_report(std::make_unique<TReportTemplate>()), m_measurer(std::make_unique<TReportTextMeasurer>()) {}

// Defined here, where the types held by the unique pointers are complete, as deleting them
// requires.
TQrdReportForm::~TQrdReportForm() = default;

// A negative height keeps the one the template gives a new band. The band belongs to the template;
// the pointer is for filling it in.
TReportBand *TQrdReportForm::CreateBand(TBandKind kind, const QString &name, double height) {
    TReportBand *band = m_report->AddBand(kind, name);
    if (height >= 0)
        band->Height = height;
    return band;
}

// The size is measured once, from this caption and font. Whoever changes either later has to set
// width and height again, as PlaceColumns does. The charset is set before measuring so that the
// measured font is the one stored.
TReportLabel *TQrdReportForm::CreateLabel(TReportBand &band, const QString &caption, double left, double top,
                                          const TReportFont &font) {
    auto *label = static_cast<TReportLabel *>(band.AddElement(std::make_unique<TReportLabel>()));
    label->Caption = caption;
    label->Font = font;
    label->Font.charset = kCentralEuropean;
    label->Left = left;
    label->Top = top;
    label->AutoSize = true;
    label->Width = std::ceil(TextWidth(label->Font, caption));
    label->Height = LineHeight(label->Font) * std::max<qsizetype>(1, caption.count(u'\n') + 1);
    return label;
}

TReportExpr *TQrdReportForm::CreateExpression(TReportBand &band) {
    return static_cast<TReportExpr *>(band.AddElement(std::make_unique<TReportExpr>()));
}

TReportDBText *TQrdReportForm::CreateDBText(TReportBand &band, const QString &dataSet, const QString &field) {
    auto *text = static_cast<TReportDBText *>(band.AddElement(std::make_unique<TReportDBText>()));
    text->DataSet = dataSet;
    text->DataField = field;
    text->Font.charset = kCentralEuropean;
    return text;
}

TReportShape *TQrdReportForm::CreateHorLine(TReportBand &band) {
    auto *shape = static_cast<TReportShape *>(band.AddElement(std::make_unique<TReportShape>()));
    shape->Shape = TReportShape::TShape::HorLine;
    return shape;
}

// Makes the names of printables unique over the whole report, ignoring letter case. Band names are
// collected first and stay as they are, so a column named Detail becomes Detail1 next to the band
// Detail. Among printables the earlier one keeps its name: two named Castka become Castka and
// Castka1. One without a name takes its class name.
void TQrdReportForm::NameComponents() {
    QStringList used;
    for (const auto &band : m_report->Bands())
        used << band->Name;
    const auto taken = [&](const QString &name) { return used.contains(name, Qt::CaseInsensitive); };
    for (const auto &band : m_report->Bands())
        for (const auto &element : band->Elements()) {
            if (!element->Name.isEmpty() && !taken(element->Name)) {
                used << element->Name;
                continue;
            }
            const QString base = element->Name.isEmpty() ? element->ClassName() : element->Name;
            QString name = base;
            for (int i = 1; taken(name); ++i)
                name = base + QString::number(i);
            element->Name = name;
            used << name;
        }
}

void TQrdReportForm::SaveToFile(const QString &fileName) const {
    SaveReportTemplate(*m_report, fileName);
}

// Rounded up to whole units, so that rows stacked by this height do not cut into each other.
double TQrdReportForm::LineHeight(const TReportFont &font) {
    return std::ceil(m_measurer->LineHeight(font));
}

// The width of the widest line, 0 for an empty text. Carriage returns are dropped so that they are
// not measured as characters. The result is not rounded; callers that need whole units round it
// up.
double TQrdReportForm::TextWidth(const TReportFont &font, const QString &text) {
    double width = 0;
    for (const QString &line : QString(text).remove(u'\r').split(u'\n'))
        width = std::max(width, m_measurer->Width(font, line));
    return width;
}

// A null font keeps the default of the new expression apart from the charset. Width and height are
// not set here; the caller has to supply them.
TReportExpr *AddReportExpression(TReportBand &band, const QString &expression, double left,
                                 const TReportFont *font, double top) {
    auto *expr = static_cast<TReportExpr *>(band.AddElement(std::make_unique<TReportExpr>()));
    expr->Expression = expression;
    if (font)
        expr->Font = *font;
    expr->Font.charset = kCentralEuropean;
    expr->Top = top;
    expr->Left = left;
    return expr;
}

// ---- the builder and its entries -----------------------------------------------------------------

void BuildAutoReport(TQrdReportForm &designer, TDataSet &dataSet, const TAutoReportSettings &settings) {
    // The builder is a temporary for a single run, so fonts and column places do not carry over to
    // another build.
    TAutoReportBuilder(designer, dataSet, settings).Build();
}

QString CreateAutoTemplate(const QString &fileName, TDataSet &dataSet, TAutoReportSettings settings) {
    // The settings are a copy, so the caller's factors stay untouched; the saved template gets the
    // default column widths.
    settings.WidthFactors.clear();
    TQrdReportForm designer;
    BuildAutoReport(designer, dataSet, settings);
    designer.SaveToFile(fileName);
    return fileName;
}

// ---- print ranges --------------------------------------------------------------------------------

TPrintRangeTexts GetPrintRangeTexts(TFTable *table, int kind) {
    // Texts not set by a case stay empty, which is also the result for an unknown kind.
    TPrintRangeTexts texts;
    switch (kind) {
    case 0:
        texts.Caption = QStringLiteral("Všechny záznamy");
        break;
    case 1:
        texts.Caption = QStringLiteral("Aktuální záznam");
        texts.FilterCondition = PrimaryKeyWhere(table);
        texts.SqlCondition = PrimaryKeyWhereAlias(QString(), table);
        break;
    case 2:
        texts.Caption = QStringLiteral("Označené záznamy");
        // Without a table or its marked rows the caption is still given, but both conditions stay
        // empty.
        if (table && table->MarkedRows()) {
            texts.FilterCondition = table->MarkedRows()->GetFilterText();
            texts.SqlCondition = table->MarkedRows()->GetSQLCondition(QString());
        }
        break;
    case 3:
        // Without a table even the caption stays empty, as it is made from the filter's readable
        // form. The caption mentions letter case only when the filter distinguishes it.
        if (table) {
            texts.FilterOptions = table->FilterOptions();
            const QString &definition = table->AdvFilterDfmText();
            texts.FilterCondition = GetFilterText(*table, definition);
            texts.SqlCondition = GetFilterSQL(*table, definition);
            texts.Caption = QStringLiteral("Podle filtru '%1'").arg(GetFilterReadable(*table, definition));
            if (!texts.FilterOptions.testFlag(foCaseInsensitive))
                texts.Caption += QStringLiteral(", ") + QStringLiteral("rozlišovat malá a velká písmena");
        }
        break;
    default:
        break;
    }
    return texts;
}

// Has to run before a page header made by BuildPageHeader is evaluated, because its expression
// calls the function by this name. The registry takes over ownership of the object.
void RegisterAutoReportFunctions() {
    RegisterReportFunction(std::make_unique<TNastavenaFirmaFunction>(), QStringLiteral("NastavenaFirma"),
                           QStringLiteral("NastavenaFirma|Vrací název zpracovávané firmy"),
                           QStringLiteral("7"));
}
