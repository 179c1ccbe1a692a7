#include "registers/Preuctovani.h"

#include "lib/FTable.h"
#include "lib/NumberUtils.h"
#include "lib/SqlTexts.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "platform/sql/TQuery.h"
#include "registers/DmL.h"
#include "registers/RegisterChecks.h"
#include "registers/RegisterServices.h"
#include "system/DataModules.h"
#include "system/DmAbs.h"
#include "system/Logging.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/Users.h"

namespace {

// A table of one of the two modules and its account fields; nastaveni: a part of the unit's
// settings, which only the right to change the settings changes (else the rights of the module's
// table guard its records).
struct TPreuctovaniTabulka {
    bool modulC;
    const char *soubor;
    std::vector<const char *> pole;
    bool nastaveni = false;
};

const std::vector<TPreuctovaniTabulka> kPreuctovaniTabulky = {
    {false,
     "LFIRMA.DB",
     {"UcetNedoplatkuVynosy", "UcetNedoplatkuNaklady", "UcetKurzRozVynosy", "UcetKurzRozNaklady",
      "UcetZalohyPrijate", "UcetZalohyPoskytnute", "UcetZiskuAZtrat", "UcetKonecnyRozvazny",
      "UcetPocatecniRozvazny", "UcetHV"},
     true},
    {false, "LDOKLADY.DB", {"Ucet"}},
    {false, "LDRUHY.DB", {"UcetMD", "UcetD"}},
    {false, "LSDPH.DB", {"UcetDPHz", "UcetDPHs"}, true},
    {true, "CPOKL.DB", {"UcetMD", "UcetD"}},
    {true, "CBANKAP.DB", {"UcetMD", "UcetD"}},
    {true, "CINTDOKL.DB", {"UcetMD", "UcetD"}},
    {true, "CPZ.DB", {"UcetMD", "UcetD"}},
    {true, "CDENIK.DB", {"UcetMD", "UcetD"}},
    // The subledger's opening balances belong to the settings: their typed change asks that right.
    {true, "CPSSALDO.DB", {"Ucet"}, true},
};

// The FROM reference of a table file of the database.
QString SqlTabulka(TDatabase *db, const char *soubor) {
    TTable table;
    table.SetDatabaseName(db->DatabaseName());
    table.SetTableName(QLatin1String(soubor));
    return SQLTableName(&table);
}

// The opening states and turnovers of the account from the journal, as the posting adds them.
struct TStavUctu {
    double psMD = 0, psD = 0, obratMD = 0, obratD = 0;
};

TStavUctu StavZDeniku(TdmL &l, TDatabase *dbC, const QString &ucet) {
    TField *od = l.taFirma->Active() ? l.taFirma->FindField(QStringLiteral("SledovaneObdobiOd")) : nullptr;
    const double zacatek = od && !od->IsNull() && !l.taFirma->IsEmpty() ? double(od->AsDateTime()) : 0;
    TQuery query;
    query.SetDatabaseName(dbC->DatabaseName());
    query.SQL().SetText(QStringLiteral("SELECT UcetMD, UcetD, Druh, KdyUcPripad, Celkem FROM %1 "
                                       "WHERE UcetMD = :UcetMD OR UcetD = :UcetD")
                            .arg(SqlTabulka(dbC, "CDENIK.DB")));
    query.ParamByName(QStringLiteral("UcetMD")).SetValue(ucet);
    query.ParamByName(QStringLiteral("UcetD")).SetValue(ucet);
    query.Open();
    TStavUctu stav;
    for (query.First(); !query.Eof(); query.Next()) {
        TField *datumPole = query.Fields()[3];
        const TDateTime datum = datumPole->IsNull() ? TDateTime() : datumPole->AsDateTime();
        const bool druhPS = l.JeDruhPS(query.Fields()[2]->AsString());
        const bool predObdobim = zacatek > 0 && zacatek > double(datum);
        const double celkem = query.Fields()[4]->AsFloat();
        const double ps = druhPS || predObdobim ? celkem : 0;
        const double obrat = !druhPS && l.VeSledovanemObdobi(datum) ? celkem : 0;
        if (query.Fields()[0]->AsString() == ucet) {
            stav.psMD += ps;
            stav.obratMD += obrat;
        }
        if (query.Fields()[1]->AsString() == ucet) {
            stav.psD += ps;
            stav.obratD += obrat;
        }
    }
    return stav;
}

void ZapisStavUctu(TdmL &l, const QString &ucet, const TStavUctu &stav) {
    TQuery zapis;
    zapis.SetDatabaseName(l.dbS->DatabaseName());
    zapis.SQL().SetText(QStringLiteral("UPDATE %1 SET PSMD = :PSMD, PSD = :PSD, ObratMD = :ObratMD, "
                                       "ObratD = :ObratD WHERE Ucet = :Ucet")
                            .arg(SqlTabulka(l.dbS, "LROZVRH.DB")));
    const auto castka = [](double x) { return double(RoundEx(-2, x)); };
    zapis.ParamByName(QStringLiteral("PSMD")).SetValue(castka(stav.psMD));
    zapis.ParamByName(QStringLiteral("PSD")).SetValue(castka(stav.psD));
    zapis.ParamByName(QStringLiteral("ObratMD")).SetValue(castka(stav.obratMD));
    zapis.ParamByName(QStringLiteral("ObratD")).SetValue(castka(stav.obratD));
    zapis.ParamByName(QStringLiteral("Ucet")).SetValue(ucet);
    ProvedZapisSql(zapis);
}

// The open tables of the module read their rows again (those being edited are left alone).
void ObnovTabulky(TdmAbs *module) {
    if (!module)
        return;
    for (TDataSet *dataSet : module->findChildren<TDataSet *>())
        if (dataSet->Active() && dataSet->State() == dsBrowse)
            try {
                dataSet->Refresh();
            } catch (const std::exception &e) {
                // A table that cannot be read again keeps its rows until the next scroll.
                qCWarning(lcSystem).noquote()
                    << "table not read again after the reposting:" << dataSet->objectName() << MessageOf(e);
            }
}

// Why the user may not re-post the account: each record the replacement rewrites needs the right a
// typed change of it needs, by its author. The first refusal, naming the right and the agenda;
// empty when he may change them all.
QString OdmitnutiPrav(const TdmAbsS &l, const TdmAbsS &c, const QString &zUctu) {
    for (const TPreuctovaniTabulka &t : kPreuctovaniTabulky) {
        const TdmAbsS &modul = t.modulC ? c : l;
        QStringList podminky;
        QVariantList hodnoty;
        for (const char *pole : t.pole) {
            podminky << QStringLiteral("%1 = :Ucet%2").arg(QLatin1String(pole)).arg(podminky.size());
            hodnoty << zUctu;
        }
        const QString podminka = podminky.join(QStringLiteral(" OR "));
        QString odmitnuti;
        if (t.nastaveni) {
            odmitnuti = SystemApp().BoUser().FunctionRefusal(EntitaNastaveniFirmy, RightZmenit);
            TTable tabulka;
            tabulka.SetDatabaseName(modul.dbS->DatabaseName());
            tabulka.SetTableName(QLatin1String(t.soubor));
            if (!odmitnuti.isEmpty() && PocetZaznamuSQL(&tabulka, podminka, hodnoty) == 0)
                odmitnuti.clear();
        } else if (const TTable *tabulka = modul.RightsTable(QLatin1String(t.soubor))) {
            odmitnuti = modul.RewriteRightsRefusal(tabulka, podminka, hodnoty);
        }
        if (!odmitnuti.isEmpty())
            return odmitnuti;
    }
    return {};
}

} // namespace

int PocetKrokuPreuctovani() {
    int pocet = 2; // the figures of the two accounts
    for (const TPreuctovaniTabulka &t : kPreuctovaniTabulky)
        pocet += int(t.pole.size());
    return pocet;
}

void GlobalniPreuctovani(const QString &zUctu, const QString &naUcet, const TPrubehPreuctovani &prubeh) {
    if (zUctu.isEmpty() || naUcet.isEmpty() || zUctu == naUcet)
        throw EDatabaseError(QStringLiteral("Pro přeúčtování zadejte dva různé účty."));
    TdmL *l = dmL();
    auto *c = qobject_cast<TdmAbsS *>(SystemApp().DataModules().dmC());
    if (!l || !c || !TdmL::JeFirmaOtevrena())
        throw EDatabaseError(QStringLiteral("Přeúčtování není k dispozici: účetní data nejsou otevřena."));
    const WaitCursor wait;
    // Nothing is rewritten for a user who may not change every record it would rewrite.
    if (const QString odmitnuti = OdmitnutiPrav(*l, *c, zUctu); !odmitnuti.isEmpty())
        throw Exception(odmitnuti);
    const int celkem = PocetKrokuPreuctovani();
    int krok = 0;
    const auto dalsi = [&] {
        ++krok;
        if (prubeh)
            prubeh(krok, celkem);
    };

    // Started on L, then C; committed on C, then L; any error rolls both back.
    l->dbS->StartTransaction();
    try {
        c->dbS->StartTransaction();
    } catch (...) {
        l->dbS->Rollback();
        throw;
    }
    try {
        for (const TPreuctovaniTabulka &t : kPreuctovaniTabulky) {
            TDatabase *db = t.modulC ? c->dbS : l->dbS;
            const QString tabulka = SqlTabulka(db, t.soubor);
            for (const char *pole : t.pole) {
                TQuery zmena;
                zmena.SetDatabaseName(db->DatabaseName());
                zmena.SQL().SetText(QStringLiteral("UPDATE %1 SET %2 = :NaUcet WHERE %2 = :ZUctu")
                                        .arg(tabulka, QLatin1String(pole)));
                zmena.ParamByName(QStringLiteral("NaUcet")).SetValue(naUcet);
                zmena.ParamByName(QStringLiteral("ZUctu")).SetValue(zUctu);
                ProvedZapisSql(zmena);
                dalsi();
            }
        }
        for (const QString &ucet : {zUctu, naUcet}) {
            ZapisStavUctu(*l, ucet, StavZDeniku(*l, c->dbS, ucet));
            l->PrepocetSyntetiky(ucet, false);
            dalsi();
        }
        c->dbS->Commit();
        l->dbS->Commit();
    } catch (...) {
        if (c->dbS->InTransaction())
            c->dbS->Rollback();
        if (l->dbS->InTransaction())
            l->dbS->Rollback();
        ObnovTabulky(l);
        ObnovTabulky(c);
        throw;
    }
    ObnovTabulky(l);
    ObnovTabulky(c);
}
