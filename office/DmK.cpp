#include "office/DmK.h"

#include "lib/FTable.h"
#include "lib/SqlTexts.h"
#include "office/Logging.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/sql/TQuery.h"
#include "system/DataModules.h"
#include "system/DmLsys.h"
#include "system/SystemApp.h"

#include <QtCore/QDate>

namespace {

TField *Pole(TDataSet *d, const char *name) {
    return d->FieldByName(QLatin1String(name));
}

// The date of a row in days; 0 for an empty date.
double Datum(TDataSet *d, const char *name) {
    TField *f = Pole(d, name);
    return f->IsNull() ? 0 : double(f->AsDateTime());
}

TdmLsys *SystemModule() {
    return HasSystemApp() ? qobject_cast<TdmLsys *>(SystemApp().DataModules().dmLsys()) : nullptr;
}

// The table's confirmations off and its master detached while the carry-over works; all back
// on every way out.
class TBezPotvrzeniAPredlohy {
public:
    explicit TBezPotvrzeniAPredlohy(TFTable *table)
        : m_table(table), m_confirm(table->ConfirmUsrDelete()), m_confirmPost(table->ConfirmUsrPost()),
          m_master(table->MasterSource()) {
        m_table->SetConfirmUsrDelete(false);
        m_table->SetConfirmUsrPost(false);
        if (m_master)
            m_table->SetMasterSource(nullptr);
    }
    ~TBezPotvrzeniAPredlohy() {
        m_table->SetConfirmUsrDelete(m_confirm);
        m_table->SetConfirmUsrPost(m_confirmPost);
        if (m_master)
            m_table->SetMasterSource(m_master);
    }
    TBezPotvrzeniAPredlohy(const TBezPotvrzeniAPredlohy &) = delete;
    TBezPotvrzeniAPredlohy &operator=(const TBezPotvrzeniAPredlohy &) = delete;

private:
    TFTable *m_table;
    bool m_confirm;
    bool m_confirmPost;
    TDataSource *m_master;
};

// Deletes the rows dated up to x, from the first row on.
void SmazDo(TTable *table, TDateTime x) {
    table->First();
    while (!table->Eof()) {
        const double datum = Datum(table, "Datum");
        if (datum != 0 && datum <= double(x))
            table->Delete();
        else
            table->Next();
    }
}

} // namespace

TdmK::TdmK(QObject *parent) : TdmAbsSL(parent) {
    setObjectName(QStringLiteral("dmK"));
    dbS->setObjectName(QStringLiteral("dbS"));
    dbS->SetDatabaseName(QStringLiteral("VarnelKS"));
    dbL->SetDatabaseName(QStringLiteral("VarnelKL"));
    taAuta = NewFTable("taAuta", dbS, "KAUTA.DB");
    taJizdy = NewFTable("taJizdy", dbS, "KJIZDY.DB");
    taTypySP = NewFTable("taTypySP", dbS, "KTYPYSP.DB");
    taSpotreby = NewFTable("taSpotreby", dbS, "KSPOTREB.DB");
    taCesty = NewFTable("taCesty", dbS, "KCESTY.DB");
    dsAuta = NewSource("dsAuta", taAuta);
    dsJizdy = NewSource("dsJizdy", taJizdy);
    dsTypySP = NewSource("dsTypySP", taTypySP);
    dsSpotreby = NewSource("dsSpotreby", taSpotreby);
    dsCesty = NewSource("dsCesty", taCesty);
}

TdmK::~TdmK() = default;

void TdmK::DoConnect(const QString &listFolder, const QString &companyFolder, bool noOpen) {
    const QString lPath = ModuleFolder(listFolder, QStringLiteral("L"));
    if (!QFileInfo(lPath).isDir() && !QDir().mkpath(lPath))
        qCWarning(lcOffice).noquote() << "cannot make the folder" << lPath;
    TdmAbsSL::DoConnect(listFolder, companyFolder, noOpen);
}

void TdmK::OpenDatasets() {
    ResetTables();
    if (TdmLsys *lsys = SystemModule())
        for (TFTable *table : {taJizdy, taSpotreby})
            lsys->InitKeyGen(table);
}

void TdmK::ResetTables() {
    for (TFTable *table : {taAuta, taJizdy, taTypySP, taSpotreby, taCesty}) {
        table->SetIndexName(QString());
        OtevriTabulku(table);
    }
}

void TdmK::UzaverkaKnihyJizd(TDateTime x) {
    const TBezPotvrzeniAPredlohy jizdy(taJizdy);
    const TBezPotvrzeniAPredlohy auta(taAuta);
    TQuery query;
    query.SQL().SetText(QStringLiteral("SELECT Vozidlo, SUM(Vzdalenost) AS CELKEM, SUM(PHM) AS CELKEMPHM "
                                       "FROM %1 WHERE :Datum >= Datum GROUP BY Vozidlo")
                            .arg(SQLTableName(taJizdy)));
    query.ParamByName(QStringLiteral("Datum")).SetAsDate(x.toDate());
    query.Open();
    for (; !query.Eof(); query.Next()) {
        const QString vozidlo = query.Fields()[0]->AsString();
        if (!taAuta->Locate(QStringLiteral("Vozidlo"), vozidlo))
            continue;
        // The driven distance becomes the initial reading; the running values start again, and
        // the next maintenance rebuilds them from the trips that remain.
        taAuta->Edit();
        const int pocatek = Pole(taAuta, "PocStavKm")->AsInteger() + qRound(query.Fields()[1]->AsFloat());
        Pole(taAuta, "PocStavKm")->SetAsInteger(pocatek);
        Pole(taAuta, "CelkemUjeteKm")->SetAsInteger(0);
        Pole(taAuta, "KonStavTach")->SetAsInteger(pocatek);
        Pole(taAuta, "PocStavNadrze")->SetAsFloat(query.Fields()[2]->AsFloat());
        Pole(taAuta, "Celkem")->SetAsFloat(0);
        taAuta->Post();
    }
    query.Close();
    SmazDo(taJizdy, x);
}

void TdmK::UzaverkaSpotreb(TDateTime x) {
    const TBezPotvrzeniAPredlohy spotreby(taSpotreby);
    TQuery query;
    query.SQL().SetText(QStringLiteral("SELECT Spotreba, Datum, KonStav, KonStavSnizena FROM %1 "
                                       "WHERE :Datum >= Datum ORDER BY Spotreba, Datum")
                            .arg(SQLTableName(taSpotreby)));
    query.ParamByName(QStringLiteral("Datum")).SetAsDate(x.toDate());
    query.Open();
    struct Posledni {
        QString typ;
        double konStav = 0;
        double konStavSnizena = 0;
    };
    std::vector<Posledni> pocatky;
    for (; !query.Eof(); query.Next()) {
        const QString typ = query.Fields()[0]->AsString();
        if (pocatky.empty() || pocatky.back().typ != typ)
            pocatky.push_back({typ});
        pocatky.back().konStav = query.Fields()[2]->AsFloat();
        pocatky.back().konStavSnizena = query.Fields()[3]->AsFloat();
    }
    query.Close();
    const TDateTime otevreni(double(x) + 1);
    const QString poznamka =
        QStringLiteral("Počáteční stav k ") + x.toDate().toString(FormatSettings::ShortDateFormat);
    TdmLsys *lsys = SystemModule();
    for (const Posledni &p : pocatky) {
        taSpotreby->Append();
        Pole(taSpotreby, "Spotreba")->SetAsString(p.typ);
        Pole(taSpotreby, "Datum")->SetAsDateTime(otevreni);
        if (lsys)
            Pole(taSpotreby, "Klic")->SetAsInteger(lsys->KeyGenNext(taSpotreby->TableName()));
        Pole(taSpotreby, "PocStav")->SetAsFloat(p.konStav);
        Pole(taSpotreby, "KonStav")->SetAsFloat(p.konStav);
        Pole(taSpotreby, "PocStavSnizena")->SetAsFloat(p.konStavSnizena);
        Pole(taSpotreby, "KonStavSnizena")->SetAsFloat(p.konStavSnizena);
        Pole(taSpotreby, "Poznamka")->SetAsString(poznamka);
        taSpotreby->Post();
    }
    SmazDo(taSpotreby, x);
}
