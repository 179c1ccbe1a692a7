#include "reportdata/AddressReports.h"

#include "accounting/DmC.h"
#include "lib/FTable.h"
#include "lib/RecordKeys.h"
#include "lib/SqlTexts.h"
#include "lib/TextUtils.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "registers/DmL.h"
#include "reportdata/ReportDataFrame.h"
#include "reports/ReportPreparation.h"
#include "reports/ReportRec.h"
#include "reports/ReportRun.h"
#include "reports/ReportTypes.h"
#include "system/GenUtils.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

#include <algorithm>

namespace {

// The five address lines of a label or an envelope.
const QString kRadkyAdresy =
    QStringLiteral("SELECT Nazev AS Radek1, Oddeleni AS Radek2, "
                   "TRIM(LEADING ' ' FROM Titul+' '+KrestniJmeno+' '+Prijmeni+' '+ZaPrijmenim) AS Radek3, "
                   "TRIM(LEADING ' ' FROM Ulice+' '+POBox) AS Radek4, "
                   "TRIM(LEADING ' ' FROM PSC+' '+Misto+' '+Stat) AS Radek5 FROM ");

// The order of the address window: the fields of the address table's current index.
QString PoradiOkna() {
    QString pole = CurrentIndexFields(ModulL().taAdresy);
    pole.replace(u';', u',');
    return pole.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + pole;
}

// The query becomes the run's dataset shown by dsAux, with the display formats of the run's
// tables and its name among the datasets; the template needs no logo or labels filled.
void Zverejni(TrppInfo &info, TAuxQuery &query) {
    info.DataSet = &query;
    AuxDataSource().SetDataSet(&query);
    info.Report->PrevezmiFormaty(query);
    info.DataSetNames << query.objectName();
}

QString Vyzva() {
    return QStringLiteral("Zadejte počet štítků, které se mají vynechat \npři tisku první strany");
}

// The number of labels to skip on the first page, asked below the report manager's button of
// the run's action; false when the user cancelled.
bool PocetVynechanych(const TrppInfo &info, int &pocet) {
    pocet = 0;
    if (info.Mode == 2)
        return true;
    return SystemApp().Providers().ReportWindows().AskNumber(pocet, 0, 24, Vyzva(),
                                                             info.Report->Definition().GetNazev(), info.Mode);
}

// The address lines of the run's range into a work table; with labels to skip, as many empty
// rows come first in a second table. The result query reads the table in its record order.
bool AdresniRadky(TrppInfo &info, bool stitky) {
    int vynechat = 0;
    if (stitky && !PocetVynechanych(info, vynechat))
        return false;
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    const QString radky = TempTablePath();
    CopyQueryToTable(QString(), radky,
                     kRadkyAdresy + Tabulka(ModulL().taAdresy) + Where(ApplyRppRange(info, nullptr)));
    QString vysledek = radky;
    if (vynechat > 0) {
        QStringList sloupce;
        {
            TTable t;
            t.SetTableName(radky);
            t.Open();
            for (TField *field : t.Fields())
                sloupce << FieldSqlDef(*field);
        }
        vysledek = TempTablePath(QStringLiteral("s.DB"));
        VytvorTabulku(vysledek, sloupce);
        TVkladaniDoTabulky prazdny(vysledek);
        for (int i = 0; i < vynechat; ++i)
            prazdny.Zapis();
        prazdny.Zavri();
        TQuery vloz;
        ExecSqlText(vloz, QStringLiteral("INSERT INTO ") + StrToSQL(vysledek) +
                              QStringLiteral(" SELECT * FROM ") + StrToSQL(radky));
    }
    query->SQL().SetText(QStringLiteral("SELECT * FROM ") + StrToSQL(vysledek));
    query->Open();
    Zverejni(info, *query);
    return true;
}

} // namespace

bool SeznamAdres(TrppInfo &info) {
    TAuxQuery *query = CreateAuxQuery(QStringLiteral("Adresy"), *info.Report, ReportQueryOwner());
    if (!query)
        return false;
    // The unit's own address book: no other database of addresses is registered on the machine.
    query->SQL().SetText(QStringLiteral("SELECT Firma, Nazev, TRIM(LEADING ' ' FROM Titul+' '+Prijmeni) AS "
                                        "caCeleJmeno, PSC, Misto, Prijmeni FROM ") +
                         Tabulka(ModulL().taAdresy) + Where(ApplyRppRange(info, query)));
    query->Open();
    Zverejni(info, *query);
    return true;
}

bool TabulkaAgendy(TrppInfo &info) {
    TDataSet *data = info.DataSet;
    if (!data)
        return true;
    TReportRun &report = *info.Report;
    const QString name = data->objectName();
    const bool listed = std::any_of(report.DataSets.begin(), report.DataSets.end(),
                                    [&](const TReportRun::TRunDataSet &e) { return e.Name == name; });
    if (!listed) {
        // The window that holds the dataset: its first owner that is a widget.
        QObject *form = data->parent();
        while (form && !form->isWidgetType())
            form = form->parent();
        if (form)
            report.RunForm = form;
        report.DataSets.push_back({name, form ? nullptr : data});
        data->DisableControls();
        report.SaveFilters();
    }
    if (!info.DataSetNames.contains(name))
        info.DataSetNames << name;
    switch (info.RangeKind) {
    case 0:
    case 3:
        return ApplyFilterText(data,
                               JoinConditions(info.RangeFilter, QStringLiteral("and"), info.PeriodFilter),
                               info.FilterOptions);
    case 2:
        return ApplyFilterText(data, info.RangeFilter, info.FilterOptions);
    default:
        return true;
    }
}

bool StitkyAdres(TrppInfo &info) {
    return AdresniRadky(info, true);
}

bool RadkyAdres(TrppInfo &info) {
    return AdresniRadky(info, false);
}

bool AdresarVPoradiOkna(TrppInfo &info) {
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    query->SQL().SetText(QStringLiteral("SELECT * FROM ") + Tabulka(ModulL().taAdresy) +
                         Where(ApplyRppRange(info, query)) + PoradiOkna());
    query->Open();
    ZaregistrujVysledek(info, *query);
    return true;
}

bool AdresarSPohledavkami(TrppInfo &info) {
    TReportRun &report = *info.Report;
    if (TAuxQuery *master = CreateAuxQuery(info)) {
        // The period concerns the documents, not the partners.
        master->SQL().SetText(QStringLiteral("SELECT * FROM ") + Tabulka(ModulL().taAdresy) +
                              (info.RangeKind <= 3 ? Where(info.RangeSql) : QString()) + PoradiOkna());
        master->Open();
        Zverejni(info, *master);
    }
    TAuxQuery *detail = CreateAuxQuery(report.SourceName + u'P', report, ReportQueryOwner());
    if (!detail)
        return false;
    const QString obdobi = RangeCondition(QStringLiteral("KdyVystaveno"), info.DatumOd, info.DatumDo);
    detail->SQL().SetText(QStringLiteral("SELECT * FROM ") + Tabulka(ModulC().taPZ) +
                          QStringLiteral(" tP WHERE ") +
                          And(obdobi, QStringLiteral("(Firma=:Firma) AND (tP.Stornovano=FALSE) AND "
                                                     "((tP.TypDokladu<>'P') OR (tP.TypDokladu IS NULL))")) +
                          QStringLiteral(" ORDER BY DokladS"));
    detail->SetDataSource(&AuxDataSource());
    detail->Open();
    ZaregistrujVysledek(info, *detail, &AuxDetailDataSource());
    return true;
}

bool KontrolaAdresare(TrppInfo &info) {
    TdmL &l = ModulL();
    const TVsechnyZaznamy vsechny(*l.taAdresy, false);
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    // The check covers every address and lists every finding: the print range is a condition on
    // the address book's fields, which the error table does not have.
    const QString tabulka = TempTablePath();
    CreateTabulkaChyb(tabulka);
    ZapisKontrolyZaznamu(
        *l.taAdresy, tabulka, PripravaDatText(),
        [&l](TCheckList &chyby, TCheckList &varovani) {
            l.KontrolaAdresy(chyby, nullptr);
            l.KontrolaAdresyVarovani(varovani, nullptr);
        },
        [](const TDataSet &d) {
            const auto pole = [&d](const char *name) {
                return d.FieldByName(QLatin1String(name))->AsString();
            };
            TZaznamKontroly z;
            z.Datum = TDateTime(0.0);
            z.VarSym = pole("Firma");
            z.FirmaNazev = pole("Nazev");
            z.Text =
                ComposeFullName(pole("Titul"), pole("KrestniJmeno"), pole("Prijmeni"), QString(), QString())
                    .trimmed();
            return z;
        });
    return OtevriVysledek(info, *query, QStringLiteral("SELECT * FROM ") + StrToSQL(tabulka));
}
