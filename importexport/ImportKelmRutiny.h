#pragma once
// What the import routines of DOS-era tables share (ImportKelm.cpp, ImportDeniku.cpp): their
// target tables in batch work, the record being written cancelled when it is left by an
// exception, the source fields looked up by name, and the writing of values into the targets.

#include "importexport/KelmData.h"
#include "lib/FTable.h"
#include "lib/MarkedRows.h"
#include "platform/core/TDateTime.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TSession.h"
#include "registers/CalcFieldHelpers.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QString>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcImportKelm)

namespace kelmimport {

// The target tables of a routine in batch work for its lifetime, with exclusive access unless
// said otherwise; a table that cannot be prepared releases the ones already prepared. A table
// whose database is in a transaction (the batch import writes a file's records in one) stays
// shared and open: reopened exclusively it would leave the transaction, and the transaction's
// write lock keeps other stations' writes out until it ends.
class TDavka {
public:
    TDavka() = default;
    TDavka(const TDavka &) = delete;
    TDavka &operator=(const TDavka &) = delete;
    ~TDavka() {
        for (auto it = m_tabulky.rbegin(); it != m_tabulky.rend(); ++it)
            (*it)->CloseForBatch();
    }
    bool Zacni(std::initializer_list<TFTable *> tabulky, TFTable *sdilena = nullptr) {
        return Zacni(tabulky, std::initializer_list<TFTable *>{sdilena});
    }
    // With the tables that stay shared.
    bool Zacni(std::initializer_list<TFTable *> tabulky, std::initializer_list<TFTable *> sdilene) {
        for (TFTable *tabulka : tabulky) {
            const bool vTransakci = VTransakci(*tabulka);
            const bool sdilena =
                vTransakci || std::find(sdilene.begin(), sdilene.end(), tabulka) != sdilene.end();
            if (!tabulka->OpenForBatch(!sdilena)) {
                qCWarning(lcImportKelm) << "no batch work on" << tabulka->TableName();
                return false;
            }
            m_tabulky.push_back(tabulka);
            if (vTransakci && !tabulka->Active())
                tabulka->Open();
        }
        return true;
    }

private:
    static bool VTransakci(const TFTable &tabulka) {
        const TDatabase *db =
            tabulka.Database() ? tabulka.Database() : Session().FindDatabase(tabulka.DatabaseName());
        return db && db->InTransaction();
    }

    std::vector<TFTable *> m_tabulky;
};

// Cancels a record left in insert or edit state when the writing of it is left by an exception.
class TRozpracovany {
public:
    explicit TRozpracovany(TFTable &tabulka) : m_tabulka(tabulka) {}
    ~TRozpracovany() {
        if (m_tabulka.State() == dsInsert || m_tabulka.State() == dsEdit)
            m_tabulka.Cancel();
    }
    TRozpracovany(const TRozpracovany &) = delete;
    TRozpracovany &operator=(const TRozpracovany &) = delete;

private:
    TFTable &m_tabulka;
};

inline TKelmField &Povinne(TKelmData &data, const QString &nazev) {
    TKelmField *pole = data.Find(nazev);
    if (!pole)
        throw EKelmDataError(QStringLiteral("Nebyly nalezeny definice údajů pro %1").arg(data.FileName()));
    return *pole;
}

// The fields of a routine, taken once before the loop: a field the layout lacks fails each
// record that reads it.
class TPoleZdroje {
public:
    explicit TPoleZdroje(TKelmData &data) : m_data(data) {}
    const TKelmField &operator()(const QString &nazev) const {
        const TKelmField *pole = m_data.Find(nazev);
        if (!pole)
            throw EKelmDataError(
                QStringLiteral("Nebyly nalezeny definice údajů pro %1").arg(m_data.FileName()));
        return *pole;
    }

private:
    TKelmData &m_data;
};

// Posts the new record and marks it, so that the user sees what the import brought.
inline void ZapisAOznac(TFTable &tabulka) {
    tabulka.Post();
    if (TMarkedRows *oznacene = tabulka.MarkedRows())
        oznacene->ToggleCurrent();
}

// A text into a text field, cut to its size.
inline void NastavText(TField *pole, const QString &text) {
    pole->SetAsString(pole->Size() > 0 ? text.left(pole->Size()) : text);
}

// A stored date; the stored 0 of a missing date stays empty.
inline void NastavDatum(TField *pole, double hodnota) {
    if (hodnota > 0)
        pole->SetAsDateTime(TDateTime(hodnota));
}

inline bool JenCislice(const QString &text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// The progress step of the batch routines: every record of a table of at most 100 records,
// else every tenth.
inline int KrokDavky(const TKelmData &data) {
    return data.GetRecordCount() <= 100 ? 1 : 10;
}

// The amount of a document in its own currency: the unit's amount when the currency is the
// unit's, else the amount in the foreign currency. A blank currency without a foreign amount is
// a row of the unit's currency: its document would otherwise get 0 under an amount in crowns.
inline double CastkaDokladu(const QString &mena, const QString &menaFirmy, double celkem, double cizi) {
    if (mena == menaFirmy || (mena.isEmpty() && cizi == 0))
        return celkem;
    return cizi;
}

// The partner fields of a document from the address book record of the partner; without one
// (empty or unknown) they are emptied. Fields the document does not have are left out.
inline void NastavPartnera(TDataSet &cil, TDataSet &adresy, const QString &firma) {
    const bool partner = !firma.isEmpty() && adresy.Locate(QStringLiteral("Firma"), firma);
    const auto adresa = [&](const char *nazev) {
        return partner ? adresy.FieldByName(QLatin1String(nazev))->AsString() : QString();
    };
    const std::pair<const char *, const char *> pole[] = {
        {"FirmaDIC", "DIC"},      {"FirmaICO", "ICO"},           {"FirmaMisto", "Misto"},
        {"FirmaNazev", "Nazev"},  {"FirmaOddeleni", "Oddeleni"}, {"FirmaPSC", "PSC"},
        {"FirmaStat", "Stat"},    {"FirmaUlice", "Ulice"},       {"BaUcet", "BaUcet"},
        {"KodBanky", "KodBanky"}, {"SpecSym", "SpecSym"}};
    for (const auto &[doPole, zPole] : pole)
        if (TField *f = cil.FindField(QLatin1String(doPole)))
            NastavText(f, adresa(zPole));
    if (TField *f = cil.FindField(QStringLiteral("FirmaJmeno")))
        NastavText(f, partner ? SlozJmeno(adresa("Titul"), adresa("KrestniJmeno"), adresa("Prijmeni"),
                                          adresa("ZaPrijmenim"))
                              : QString());
    if (TField *f = cil.FindField(QStringLiteral("DovozVyvoz")))
        f->SetAsBoolean(!adresa("Stat").trimmed().isEmpty());
}

} // namespace kelmimport
