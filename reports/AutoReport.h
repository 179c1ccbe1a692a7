#pragma once
// Automatic reports: the layout the program writes itself for a definition without a template
// of its own (from its [Vzhled] section) and for the printout of a data grid (GridReport.h), and the
// description of a print range that the report runs use.
//
// A layout is built on a TQrdReportForm (the host of one template of the report engine while
// it is built, no window) by BuildAutoReport and saved in the engine's template format under the
// caller's file name (".qr2"). Its bands and printables carry fixed names, which the run, the
// data routines and hand edits find them by (ds: the dataset's component name, F: a field name,
// Fu: F with its first letter upper-cased, n: the group level from 1):
//
//   band (kind)                          print condition    printables
//   "ZahlaviSestavy" (Title)             IsEmpty('ds')      "PrazdnaSestava" (the empty text)
//   "ZahlaviStrany" (PageHeader)                            "CisloStrany", "DatumCas",
//                                                           "NazevSestavy", "NastavenaFirma",
//                                                           "PodminkaVyberu" (the selection)
//   "ZahlaviSloupcu" (ColumnHeader)                         "Txt<Fu>" per column
//   "ZahlaviSloupcuPodtrzeni" (Child)                       none; a line along its top
//   "Detail" (Detail)                    IsNotEmpty('ds')   "<Fu>" per column
//   "ZahlaviSkupinyS<n>" (GroupHeader)   group: ds.F        "Txt<Fu>S<n>", "<Fu>S<n>"
//   "PataSkupinyS<n>" (GroupFooter)                         sum lines of level n
//   "CelkoveSoucty" (Summary)            IsNotEmpty('ds')   sum lines of level 0
//
// Fields enter expressions as "ds.F", or "ds.[F]" when the name is no plain name: a field such
// as "Cena-DPH" gets no column, but may be summed and grouped.
//
// Sum lines: "Celkem<Fu>" ("Celkem<Fu>S<n>") under the sum field's column, or on a line of its
// own after the label "TxtCelkem<Fu>" ("Celkem: <label>") when the field has no column. A level
// whose rows may run both ways (a direction field is set and no group of it encloses the level)
// has two sums instead: "Prijmy<Fu>" over the rows of income and "Vydaje<Fu>" over those of
// expense, one above the other under the column after the labels "TxtPrijmy" ("Příjmy:") and
// "TxtVydaje" ("Výdaje:"), or on lines of their own ("Příjmy: <label>", "Výdaje: <label>"); rows
// of any other direction count in neither. Then the
// record count "PocetZaznamu" ("PocetZaznamuS<n>") or the level marks alone "ZnackaS"
// ("ZnackaS<n>"); a separator line across the top. Any printable left without a name takes its
// class name ("Shape"), or that name and the first free number; a name met twice (a field named
// like a band) is numbered the same way, so that the engine can load the layout.
//
// Lengths are millimetres. A column is as wide as its field's display width in "X" of the
// report font (measured by the engine's text measure, with which the pages are drawn), times its
// width factor, rounded, widened to the longest word of its title (a title breaks between words
// only), and kept within its minimum and maximum widths; columns are 10 mm
// apart. The columns are fitted to the page by shrinking the font point by point down to the
// minimum size, with automatic orientation then in landscape, and finally wrapped onto further
// lines or left out. A shrunk font stays shrunk for the rest of the layout. Every font of the
// layout has the East European character set (238).

#include "platform/db/DbTypes.h"
#include "platform/report/ReportElements.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

class TDataSet;
class TExIniFile;
class TFTable;
class TField;
class TReportTextMeasurer;

// The layout settings: the defaults are those of a grid printout.
struct TAutoReportSettings {
    QString Columns;     // field names separated by ";"; none: every field not grouped
    QString SumFields;   // field names separated by ";"
    QString GroupFields; // field names separated by ";", outermost group first
    // The field that tells a row's direction, and its values of income and of expense: the sums
    // of a level whose rows may run both ways are printed as an income and an expense sum, never
    // as one sum of both; a level within a group of the direction field sums as usual. None: the
    // sums are not split.
    QString DirectionField;
    QStringList IncomeValues{QStringLiteral("P")};
    QStringList ExpenseValues{QStringLiteral("V")};
    QString Title;
    QString SelectionText;
    QString EmptyText;
    int DateMode = 1;    // 0 no date, 1 the date, any other value date and time
    int Orientation = 0; // 0 automatic, 1 portrait, 2 landscape, other: the engine's default
    bool NewPageForFirstGroup = false;
    bool SumsOnly = false;
    bool WrapColumns = false;
    std::optional<TReportFont> Font; // none: Arial 8
    int MinFontSize = 5;
    int LeftMargin = 10;
    int TopMargin = 10;
    int RightMargin = 10;
    int BottomMargin = 10;
    QStringList MinWidths;    // "Field=mm"
    QStringList MaxWidths;    // "Field=mm"
    QStringList WidthFactors; // "Field=factor"
    QStringList Labels;       // "Field=title": the title of its column, group and sum over its label
    bool ShowPageHeader = true;
    bool ShowPageNumber = true;
    bool ShowColumnHeader = true;
    bool ShowGroupHeader = false;
    bool ShowLevelMarks = false;
    bool ShowRecordCount = true;
    bool GroupSeparator = false;
    bool SummarySeparator = true;
};

// The settings of a definition file: [Vzhled] with its defaults, the lines of [MinSirkaMM] and
// [MaxSirkaMM], the titles of [Nazev2Navesti], the font of `Font` and `FontVelikost`. Title,
// selection and margins are the run's.
TAutoReportSettings VzhledSettings(TExIniFile &definition);

// One field of a layout, attached to its name in the list of columns, sums or groups.
class TARColumnInfo {
public:
    TField *Field = nullptr;
    // The place of the field's column once placed.
    int Top = 0;
    int Left = 0;
    int Width = 0;
    // Width limits; 0 or less: none.
    int MinWidth = -1;
    int MaxWidth = -1;
    double WidthFactor = 1.0;
    bool Placed = false;
};

// The host of one layout while it is built: the template of the report engine and the designer
// operations on it. Nothing of it stays once it is saved and freed.
class TQrdReportForm {
public:
    TQrdReportForm();
    ~TQrdReportForm();
    TQrdReportForm(const TQrdReportForm &) = delete;
    TQrdReportForm &operator=(const TQrdReportForm &) = delete;

    TReportTemplate &Report() { return *m_report; }
    // The measure of texts the pages are drawn with.
    TReportTextMeasurer &Measurer() { return *m_measurer; }

    // A band of the kind at the end of the report, with a height when one is given.
    TReportBand *CreateBand(TBandKind kind, const QString &name, double height = -1);
    // A label with a copy of the font, auto-size on: as wide and as high as its text.
    TReportLabel *CreateLabel(TReportBand &band, const QString &caption, double left, double top,
                              const TReportFont &font);
    TReportExpr *CreateExpression(TReportBand &band);
    TReportDBText *CreateDBText(TReportBand &band, const QString &dataSet, const QString &field);
    TReportShape *CreateHorLine(TReportBand &band);
    // Gives every printable without a name, or with a name met before, a name of its own.
    void NameComponents();
    // Writes the template file; EInOutError when it cannot be written.
    void SaveToFile(const QString &fileName) const;

    // The height of a line of text in the font, in whole millimetres.
    double LineHeight(const TReportFont &font);
    double TextWidth(const TReportFont &font, const QString &text);

private:
    std::unique_ptr<TReportTemplate> m_report;
    std::unique_ptr<TReportTextMeasurer> m_measurer;
};

// A new expression printable on the band with the expression, a copy of the font when one is
// given (character set 238), at that top and left.
TReportExpr *AddReportExpression(TReportBand &band, const QString &expression, double left,
                                 const TReportFont *font, double top);

// Builds the layout of the dataset on the designer's report (see the header comment).
void BuildAutoReport(TQrdReportForm &designer, TDataSet &dataSet, const TAutoReportSettings &settings);

// The layout of a definition without a template (no width factors), saved to the file; returns
// the file name.
QString CreateAutoTemplate(const QString &fileName, TDataSet &dataSet, TAutoReportSettings settings);

// The description of a print range on a table: 0 all records, 1 the current record, 2 the
// marked records, 3 by the table's stored filter; any other kind gives nothing.
struct TPrintRangeTexts {
    TFilterOptions FilterOptions = foNoPartialCompare;
    QString Caption;
    QString SqlCondition;    // without WHERE; literals through the one quoting routine
    QString FilterCondition; // a dataset filter expression
};
TPrintRangeTexts GetPrintRangeTexts(TFTable *table, int kind);

// The report functions the automatic layouts call: NastavenaFirma, the name of the open unit.
void RegisterAutoReportFunctions();
