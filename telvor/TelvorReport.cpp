/*
 * Builds the printed report of the conversion in code: a page header, column titles and a detail
 * band of four lines per address. BuildTelvorReport makes the template and its bands, and small
 * helpers place labels and data texts in them. The template holds no data itself, just the name of
 * the data set and its fields. Titles and detail share the same column positions, so a column has
 * to be moved in both.
 */
#include "telvor/TelvorReport.h"

#include "platform/report/ReportElements.h"
#include "platform/report/ReportModel.h"

namespace {

// The height of one text line; band heights and vertical places are counted in it.
constexpr double kLine = 5.0;

// The band takes over the element; the returned pointer serves to set further properties and does
// not own it. The cast back is right because the element was made as a T here.
template <class T> T *Add(TReportBand *band, const QString &name, double left, double top, double width) {
    auto element = std::make_unique<T>();
    element->Name = name;
    element->Left = left;
    element->Top = top;
    element->Width = width;
    element->Height = kLine;
    return static_cast<T *>(band->AddElement(std::move(element)));
}

void Label(TReportBand *band, const QString &name, double left, double top, double width,
           const QString &caption) {
    Add<TReportLabel>(band, name, left, top, width)->Caption = caption;
}

// One name serves as element name and as data field, so it must be spelled as in the data set.
TReportDBText *Field(TReportBand *band, const QString &field, double left, double top, double width) {
    auto *text = Add<TReportDBText>(band, field, left, top, width);
    text->DataSet = TelvorReportDataSet;
    text->DataField = field;
    return text;
}

// The columns of a number's line: its kind, the old number, the new one, the error.
constexpr double kKindLeft = 0, kOldLeft = 22, kNewLeft = 66, kErrorLeft = 110;
// The columns leave 2 free between them: 22 + 42 = 64 before 66, and 66 + 42 = 108 before 110. The
// error column ends at 110 + 80 = 190, the right edge of the header's elements too.
constexpr double kNumberWidth = 42, kErrorWidth = 80;

} // namespace

std::unique_ptr<TReportTemplate> BuildTelvorReport(const QString &zpracFirma, const QString &typ) {
    auto report = std::make_unique<TReportTemplate>();
    report->ReportTitle = QStringLiteral("Přečíslování telefonních čísel");
    report->DataSet = TelvorReportDataSet;

    TReportBand *header = report->AddBand(TBandKind::PageHeader, QStringLiteral("ZahlaviStrany"));
    // Three lines and a gap of 2: 3 * 5 + 2 = 17.
    header->Height = 3 * kLine + 2;
    Label(header, QStringLiteral("Nadpis"), 0, 0, 120, QStringLiteral("Přečíslování telefonních čísel"));
    auto *page = Add<TReportSysData>(header, QStringLiteral("CisloStrany"), 150, 0, 40);
    page->Data = TReportSysData::TData::PageNumber;
    page->Text = QStringLiteral("Strana ");
    page->Alignment = TReportAlignment::Right;
    Label(header, QStringLiteral("ZpracFirma"), 0, kLine, 190, zpracFirma);
    Label(header, QStringLiteral("Typ"), 0, 2 * kLine, 190, typ);

    TReportBand *columns = report->AddBand(TBandKind::ColumnHeader, QStringLiteral("ZahlaviSloupcu"));
    columns->Height = 2 * kLine + 1;
    columns->Frame.bottom = true;
    Label(columns, QStringLiteral("TxtFirma"), 0, 0, 20, QStringLiteral("Firma"));
    Label(columns, QStringLiteral("TxtNazev"), kOldLeft, 0, 94, QStringLiteral("Název firmy"));
    Label(columns, QStringLiteral("TxtPrijmeni"), kErrorLeft, 0, 50, QStringLiteral("Příjmení"));
    Label(columns, QStringLiteral("TxtUTO"), 170, 0, 20, QStringLiteral("UTO"));
    Label(columns, QStringLiteral("TxtPuvodni"), kOldLeft, kLine, kNumberWidth,
          QStringLiteral("Původní číslo"));
    Label(columns, QStringLiteral("TxtNove"), kNewLeft, kLine, kNumberWidth, QStringLiteral("Nové číslo"));
    Label(columns, QStringLiteral("TxtChyba"), kErrorLeft, kLine, kErrorWidth, QStringLiteral("Chyba"));

    TReportBand *detail = report->AddBand(TBandKind::Detail, QStringLiteral("Detail"));
    // One line for the address, three for its numbers and 1 to spare: 4 * 5 + 1 = 21.
    detail->Height = 4 * kLine + 1;
    Field(detail, QStringLiteral("Firma"), 0, 0, 20);
    Field(detail, QStringLiteral("Nazev"), kOldLeft, 0, 94);
    Field(detail, QStringLiteral("Prijmeni"), kErrorLeft, 0, 50);
    Field(detail, QStringLiteral("UTO"), 170, 0, 20);
    const std::pair<const char16_t *, const char16_t *> numbers[] = {
        {u"Telefon", u"Telefon"}, {u"Fax", u"Fax"}, {u"Mobil", u"Mobil"}};
    double top = kLine;
    // The field names are put together from the kind: "Telefon" gives "TelefonNovy" and
    // "ChybaTelefon", a pattern the data set's fields have to follow. `top` takes the values 5, 10
    // and 15.
    for (const auto &[field, caption] : numbers) {
        const QString name = QString::fromUtf16(field);
        Label(detail, QStringLiteral("Txt") + name, kKindLeft, top, 20, QString::fromUtf16(caption) + u':');
        Field(detail, name, kOldLeft, top, kNumberWidth);
        Field(detail, name + QStringLiteral("Novy"), kNewLeft, top, kNumberWidth);
        // Several messages of one field take further lines.
        TReportDBText *error = Field(detail, QStringLiteral("Chyba") + name, kErrorLeft, top, kErrorWidth);
        error->WordWrap = true;
        error->AutoStretch = true;
        top += kLine;
    }
    return report;
}
