/*
 * Compares a record's amounts, posting kind and document number with the open unit's settings and
 * the rows already stored. A finding goes out as a line in the caller's check list or as a true
 * result with a text. The check of the posting kind asks JePlatceDPH first, whose answer is kept
 * in application-wide state behind a mutex. For numbering, LocateRadaCislo detects a used number,
 * MaxCisloVRade finds the greatest one and KontrolaPouzitehoOznaceni makes the proposal from it.
 * The choice of a series goes through a provider that can be replaced at run time.
 */
#include "registers/RecordCheckSteps.h"

#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "lib/SqlTexts.h"
#include "lib/TextUtils.h"
#include "platform/core/Application.h"
#include "platform/core/VFile.h"
#include "platform/db/TTable.h"
#include "platform/sql/TQuery.h"
#include "registers/DmL.h"
#include "registers/DocumentNumbers.h"
#include "registers/RegistersProviders.h"
#include "system/BusinessObjects.h"
#include "system/DmG.h"
#include "system/Firmy.h"
#include "system/FolderLayout.h"
#include "system/GenUtils.h"
#include "system/GlobalLookups.h"
#include "system/Logging.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

#include <QtCore/QDateTime>

#include <cmath>
#include <mutex>

namespace {

// A null pointer and a Null value both count as zero, so KontrolaRadkuPriznaniDPH treats an amount
// without a field as not filled.
double Castka(TField *field) {
    return field && !field->IsNull() ? field->AsFloat() : 0.0;
}

// The unit's VAT-payer flag as last read from the register of units, with the register file's
// stamp then; the application object keeps it. Every posting asks, so the register is read again
// only when its file has changed. A file written less than two seconds ago is not trusted: two
// writes within one tick of the file system's clock could leave the same stamp.
struct TPlatceDPHZnamy {
    std::mutex mutex;
    // The path, the unit and the stamp together are the key under which platce holds; they are
    // read and written only under the mutex. The initial id 0 matches no request, because
    // JePlatceDPH returns before the comparison for unit 0.
    QString soubor;
    qint32 id = 0;
    vfs::FileStamp stamp;
    bool platce = false;
};

// Works in nanoseconds: a file changed 1.5 s ago gives 1,500,000,000 and is not settled, one
// changed 2.5 s ago is. A modification time ahead of this clock gives a negative age and is not
// settled either.
bool StampUsazeny(const vfs::FileStamp &stamp) {
    const qint64 ted = QDateTime::currentMSecsSinceEpoch() * 1000000;
    return stamp.known() && ted - stamp.modifiedNs > 2'000'000'000LL;
}

} // namespace

bool JePlatceDPH() {
    if (!HasSystemApp())
        return false;
    const qint32 id = SystemApp().Providers().UnitData().CurrentFirmaID();
    if (id == 0)
        return false;
    TPlatceDPHZnamy &znamy = CurrentApplication().State<TPlatceDPHZnamy>();
    const QString soubor = vfs::findNoCase(vfs::defaultFileSystem(),
                                           JoinPath(SharedGlobalFolder(), SystemApp().DbFirma().TableName()));
    // Taken before the register is read, so that a write during the reading shows as a different
    // stamp afterwards.
    const vfs::FileStamp stamp = soubor.isEmpty() ? vfs::FileStamp{} : vfs::stampOf(soubor);
    {
        // The lock covers only the comparison, not the reading below; two threads may both read
        // the register, and the later one stores its answer over the other's.
        std::lock_guard lock(znamy.mutex);
        if (StampUsazeny(stamp) && znamy.id == id && znamy.soubor == soubor && znamy.stamp == stamp)
            return znamy.platce;
    }
    TBoFirma firma(&SystemApp().DbFirma());
    firma.SetID(id);
    // PlatDPH is looked at only after a successful load; a unit that does not load counts as no
    // payer.
    const bool platce = firma.Load() && firma.PlatDPH;
    // The answer is kept only if the file still has the stamp from before the reading; otherwise
    // it is returned once and the next call reads again.
    if (StampUsazeny(stamp) && vfs::stampOf(soubor) == stamp) {
        std::lock_guard lock(znamy.mutex);
        znamy.soubor = soubor;
        znamy.id = id;
        znamy.stamp = stamp;
        znamy.platce = platce;
    }
    return platce;
}

bool TNullSeznamZaznamu::ShowRecordList(const QString &, const QString &, const QVariantList &,
                                        const std::vector<TTable *> &, QVariantList &) {
    // The output list stays untouched and false is returned, which VyberDokladovouRadu handles
    // like a cancelled choice.
    MsgError(QString(), QStringLiteral("Výběr ze seznamu záznamů není k dispozici."));
    return false;
}

TSeznamZaznamuProvider &SeznamZaznamuProvider() {
    return RegistersProviders().SeznamZaznamu();
}

void RegisterSeznamZaznamuProvider(std::unique_ptr<TSeznamZaznamuProvider> provider) {
    // Ownership of the provider passes to the registry.
    RegistersProviders().SeznamZaznamu.Register(std::move(provider));
}

// ---- check steps -----------------------------------------------------------------------------

void KontrolaBankovnihoUctu(TField *baUcet, TCheckList &list, const char *kodModulo, const char *kodLomitko) {
    // The prefix and the number are tested as one run of digits: "12-345" goes into the test as
    // "12345". The field itself keeps its dash.
    QString cislo = baUcet->AsString();
    cislo.remove(u'-');
    if (!CheckMod11(cislo))
        list.push_back(CheckLine(kodModulo,
                                 QStringLiteral("Chybný bankovní účet, není splněna kontrola na modulo 11. "
                                                "Zkontrolujte bankovní účet."),
                                 baUcet));
    if (baUcet->AsString().contains(u'/'))
        list.push_back(
            CheckLine(kodLomitko,
                      QStringLiteral("Nepovolený znak (/) v čísle účtu. Odtraňte lomítko z čísla účtu, "
                                     "kód banky zadejte do samostatného údaje."),
                      baUcet));
}

void KontrolaOznaceniDokladu(TField *oznaceni, TField *rada, TField *cislo, TCheckList &list, int &count) {
    // An exact text comparison, so leading zeros matter: series "FV" with number "0012" needs
    // "FV0012", and "FV12" adds a line.
    if (oznaceni->AsString() == rada->AsString() + cislo->AsString())
        return;
    list.push_back(
        {QStringLiteral("LK02 ") +
             QStringLiteral("Označení dokladu %1 neodpovídá klíčovým údajům (řada a číslo dokladu) "
                            "%2%3. Problém může pocházet např. z importu dat. Změňte a znovu "
                            "uložte uvedený doklad.")
                 .arg(oznaceni->AsString(), rada->AsString(), cislo->AsString()),
         oznaceni});
    ++count;
}

// Compares the entered VAT with the one computed from the base. With 21.00 expected and a
// tolerance of 0.01, an entered 21.05 is out of tolerance for an income but passes for an expense,
// whose limit is 0.10.
bool DPHMimoToleranci(bool zakladniSazba, bool vydaj, TDateTime datum, double zaklad, double dph) {
    if (zaklad == 0 && dph == 0)
        return false;
    double sazbaZ = 0, sazbaS = 0;
    QString oznZ, oznS, ozn0;
    GetSazbyDPH(datum, sazbaZ, sazbaS, oznZ, oznS, ozn0);
    const double sazba = zakladniSazba ? sazbaZ : sazbaS;
    const double ocekavana = DPHZeZakladuZaok(sazba, zaklad);
    // The difference that computing the VAT from the price with VAT leaves.
    long double tolerance = RoundEx(-2, std::fabs(ocekavana - DPHZCelkemZaok(sazba, zaklad + dph)));
    if (vydaj && tolerance < 0.10L)
        tolerance = 0.10L;
    // Rounding the difference to two decimals, as the tolerance was, keeps the noise of binary
    // subtraction out of the comparison.
    return RoundEx(-2, std::fabs(ocekavana - dph)) > tolerance;
}

bool KontrolaRadkuPriznaniDPH(const QString &typDPH, TField *zaklDPHz, TField *dphz, TDateTime datum,
                              TField *zaklDPHs, TField *dphs, TField *bezDane, QString &text) {
    text.clear();
    TdmL *l = dmL();
    if (!l)
        return false;
    TTable *sdph = l->taSDph;
    if (!sdph->Active())
        sdph->Open();
    if (!RecExists(sdph, QStringLiteral("TypDPH"), typDPH))
        return false;
    // The date picks the set of columns: 31 December 2000 still reads the older rows, 1 January
    // 2001 already the V11 ones.
    const bool stare = datum < TDateTime::encodeDate(2001, 1, 1);
    const QString radky = stare ? QStringLiteral("RadekZakladZ;RadekDanZ;RadekZakladS;RadekDanS;RadekZaklad0")
                                : QStringLiteral("RadekV11ZakladZ;RadekV11DanZ;RadekV11ZakladS;RadekV11DanS;"
                                                 "RadekV11Zaklad0");
    // Five fields are asked for at once and come back as a list in the order of their names; the
    // pairs below must keep that same order, as they are matched by index.
    const QVariantList radek =
        LookupEx(sdph, QStringLiteral("TypDPH"), typDPH, radky, QVariant(), true, true).toList();
    const struct {
        TField *castka;
        const char16_t *popis;
    } pary[] = {{zaklDPHz, u"základ daně v základní sazbě"},
                {dphz, u"daň v základní sazbě"},
                {zaklDPHs, u"základ daně ve snížené sazbě"},
                {dphs, u"daň ve snížené sazbě"},
                {bezDane, u"nezdanitelné plnění"}};
    for (int i = 0; i < 5; ++i) {
        // A list shorter than five, or no list at all, counts as rows not set, so each filled
        // amount without an entry is reported.
        const QString radekPriznani = i < radek.size() ? radek[i].toString() : QString();
        if (radekPriznani.isEmpty() && Castka(pary[i].castka) != 0)
            text += QStringLiteral(", ") + QString::fromUtf16(pary[i].popis);
    }
    // Each name was added with ", " in front, so the first two characters go; an empty text stays
    // empty.
    text = text.mid(2).trimmed();
    return !text.isEmpty();
}

bool KontrolaDruhuDPH(const QString &druh, bool zpracovatDPH, QString &zprava, TDateTime datumDPH) {
    zprava.clear();
    TdmL *l = dmL();
    if (!l || !TdmL::JeFirmaOtevrena() || druh.isEmpty() || TdmL::JeDomacnost() || !zpracovatDPH)
        return false;
    // Asked after the tests that need no register, since the answer may require reading the
    // register of units.
    if (!JePlatceDPH())
        return false;
    if (!l->taDruhy->Active())
        l->taDruhy->Open();
    const QString typDPH =
        LookupEx(l->taDruhy, QStringLiteral("Druh"), druh, QStringLiteral("TypDPH"), QVariant(), true, true)
            .toString();
    const bool sDatem = datumDPH > 0;
    // A VAT type together with a date, or neither of them, is agreement and leaves the message
    // empty; only the two mixed cases produce a text.
    if (!typDPH.isEmpty() && !sDatem)
        zprava =
            QStringLiteral("Použitý druh účtování %1 je nastaven pro doklad s DPH. Zkontrolujte, zda má se "
                           "skutečně jedná o doklad bez DPH nebo použijte jiný druh účtování.")
                .arg(druh);
    else if (typDPH.isEmpty() && sDatem)
        zprava =
            QStringLiteral("Použitý druh účtování %1 není nastaven pro doklad s DPH. Zkontrolujte, zda má se "
                           "jedná o doklad s DPH nebo použijte jiný druh účtování.")
                .arg(druh);
    return !zprava.isEmpty();
}

void PridejZpravySeZdrojem(QStringList &list, const QString &prefix, const QString &source,
                           QStringList &collector) {
    // Prefix "Doklad" with source "FV1" gives "Doklad(FV1): ", with no blank before the bracket.
    const QString lead =
        source.isEmpty() ? prefix + QStringLiteral(": ") : prefix + u'(' + source + QStringLiteral("): ");
    for (const QString &line : list)
        collector << lead + line;
    list.clear();
}

void NulujPrazdneCastky(TField *datum, TField *, TField *castka1, TField *castka2, TField *castka3,
                        TField *castka4, TField *castka5) {
    // A date value of zero or less counts as not filled, like Null, and the amounts then stay
    // Null.
    if (!datum || datum->IsNull() || datum->AsDateTime() <= 0)
        return;
    // Amounts already entered are kept, and a null pointer is skipped, so a caller with fewer than
    // five amounts can pass nullptr.
    for (TField *castka : {castka1, castka2, castka3, castka4, castka5})
        if (castka && castka->IsNull())
            castka->SetAsFloat(0);
}

bool JeRozdilAlesponJedna(double a, double b) {
    // The difference is rounded to two decimals before the test: 0.996 becomes 1.00 and counts,
    // 0.994 becomes 0.99 and does not.
    return RoundEx(-2, std::fabs(b - a)) >= 1;
}

// ---- existence and numbering -----------------------------------------------------------------

bool ExistujeHodnota(TTable *table, const QString &fieldName, const QString &text) {
    return RecExists(table, fieldName, text);
}

bool LocateRadaCislo(TTable *table, const QString &radaField, const QString &cisloField, const QString &rada,
                     const QString &cislo) {
    // The values must stand in the same order as the field names joined by the semicolon.
    return RecExists(table, radaField + u';' + cisloField, QVariantList{rada, cislo});
}

void MaxCisloVRade(TTable *table, const QString &radaField, const QString &cisloField, const QString &rada,
                   QString &cislo) {
    // Cleared first and assigned only after the whole loop, so a query that fails halfway gives an
    // empty result and not the greatest of the rows read so far.
    cislo.clear();
    try {
        // The numbers of the series compared as document numbers: a text MAX would put "99"
        // after "100".
        TQuery query;
        // Column and table names cannot be parameters and are put into the text, so they must come
        // from the program; the series is bound as a value.
        query.SQL().SetText(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :Rada")
                                .arg(cisloField, SQLTableName(table), radaField));
        query.ParamByName(QStringLiteral("Rada")).SetAsString(rada);
        query.Open();
        QString nejvetsi;
        // The field object is fetched once and shows the value of whichever row the query stands
        // on.
        for (TField *field = query.Fields()[0]; !query.Eof(); query.Next()) {
            const QString value = field->AsString();
            if (nejvetsi.isEmpty() || PorovnejCislaDokladu(value, nejvetsi) > 0)
                nejvetsi = value;
        }
        cislo = nejvetsi;
    } catch (const std::exception &e) {
        qCWarning(lcSystem).noquote()
            << "greatest number of series" << rada << "in" << table->TableName() << ":" << MessageOf(e);
    }
}

bool KontrolaPouzitehoOznaceni(TField *rada, TField *cislo, const QString &staraRada,
                               const QString &stareCislo, const QString &caption, QString &navrh) {
    navrh.clear();
    // A field that belongs to a data set other than a TTable cannot be searched here and counts as
    // not used.
    auto *table = qobject_cast<TTable *>(rada->DataSet());
    const QString r = rada->AsString();
    const QString c = cislo->AsString();
    if (!table || !LocateRadaCislo(table, rada->FieldName(), cislo->FieldName(), r, c))
        return false;
    // The row found is then the edited record's own stored row, not a collision.
    if (r == staraRada && c == stareCislo)
        return false;
    QString nejvetsi;
    MaxCisloVRade(table, rada->FieldName(), cislo->FieldName(), r, nejvetsi);
    navrh = IncAlphaNumCode(nejvetsi);
    if (MsgWarning(
            caption,
            QStringLiteral("Označení dokladu %1 je již použité. Chcete nastavit označení dokladu podle "
                           "posledního použitého čísla na %2?")
                .arg(r + c, r + navrh),
            mb::YESNO) != IDYES)
        navrh.clear();
    // True also after No: the caller learns from it that the number is taken, and from an empty
    // proposal that the user declined the new one.
    return true;
}

bool VyberDokladovouRadu(const QString &kontext, const QString &agenda, QString &rada,
                         const QString &typDokladu) {
    TdmL *l = dmL();
    if (!l)
        return false;
    // The series must remain the first column, because the result is read from the first value of
    // the chosen row.
    QString sql = QStringLiteral("SELECT Rada,Nazev FROM %1").arg(SQLTableName(l->taDoklRady));
    QStringList podminky;
    QVariantList params;
    if (!agenda.isEmpty()) {
        // Each condition is added together with its value, so the order of the parameters follows
        // their order in the text. With only a document type given, the list holds that single
        // value.
        podminky << QStringLiteral("(Agenda=:Agenda)");
        params << agenda;
    }
    if (!typDokladu.isEmpty()) {
        podminky << QStringLiteral("(TypDokladu=:TypDokladu)");
        params << typDokladu;
    }
    QString caption = QStringLiteral("Vyberte dokladovou řadu");
    if (!podminky.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + podminky.join(QStringLiteral(" AND "));
        // The context is added to the caption only when the list is really narrowed; an unfiltered
        // list keeps the plain title.
        caption += u' ' + kontext;
    }
    QVariantList values;
    // A confirmed choice without values is handled as a cancelled one, which also protects the
    // access to the first value.
    if (!SeznamZaznamuProvider().ShowRecordList(caption, sql, params, {l->taDoklRady}, values) ||
        values.isEmpty())
        return false;
    rada = values[0].toString();
    return true;
}
