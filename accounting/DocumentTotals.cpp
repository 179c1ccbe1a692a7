/*
 * Gathers the changes a save makes to amounts in master rows, merges them per row and writes them
 * together. Changes come in through PridejDetail, Pridej, Syntetika and StavUhrady and land in the
 * collection Sber() picks: the innermost frame's own one, or else the save's. ZacniRamec and
 * UkonciRamec keep the depth that decides when unwritten rows are dropped, while ZapisRamec writes
 * a frame's own rows or locks them and folds them into the surrounding ones. Writing runs over
 * separate cursors: the rows first, then the synthetic sums, then the refresh of the masters.
 */
#include "accounting/DocumentTotals.h"

#include "accounting/DmC.h"
#include "accounting/Logging.h"
#include "accounting/SaveFrame.h"
#include "lib/Cleanup.h"
#include "lib/DataSetUtils.h"
#include "lib/NumberUtils.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TTable.h"
#include "registers/DmL.h"
#include "system/MasterUpdate.h"

#include <QtCore/QPointer>

#include <algorithm>

namespace {

// A key of one field goes to Locate as the bare value, a longer one as the list of its values.
QVariant KlicSouctu(const QVariantList &key) {
    return key.size() == 1 ? key.front() : QVariant(key);
}

// Changes below a hundredth of a hundredth are what adding and taking back the same amounts
// leaves of binary fractions.
bool JeZmenaSouctu(long double zmena) {
    // Adding 0.1 and 0.2 and taking back 0.3 may leave something near 1e-17, which rounds to zero
    // here; 0.0001 still counts as a change.
    return RoundEx(-4, zmena) != 0;
}

// StavUhrady and Pripoj look the gathered changes up by these four names, so paid amounts must be
// passed to Pridej under the same spelling to be seen by the payment state.
const QString kPoleUhrazeno = QStringLiteral("Uhrazeno");
const QString kPoleUhrazVlastni = QStringLiteral("UhrazVlastni");
// The paid-before amounts (a year-end carries payments into them): they count in the letter.
const QString kPoleDrive = QStringLiteral("UhrazenoDrive");
const QString kPoleDriveVlastni = QStringLiteral("UhrazenoDriveVlastni");

} // namespace

// A cursor of the totals' own over a master's file; opened anew when the master moved to
// another file (another unit).
struct TSouctyUlozeni::TKurzor {
    // Turns null when the master is destroyed, by which Kurzor recognises a cursor to discard.
    QPointer<TTable> master;
    QString databaseName, tableName;
    std::unique_ptr<TTable> table;
};

// Defined here, where TKurzor is complete, because the vector of unique_ptr to it cannot be
// destroyed from the header's forward declaration.
TSouctyUlozeni::TSouctyUlozeni() = default;
TSouctyUlozeni::~TSouctyUlozeni() = default;

void TSouctyUlozeni::ZacniRamec(bool transakce) {
    // Rows still held at depth 0 with no transaction running belong to an earlier save; kept, they
    // would be written together with the new one.
    if (m_ramce == 0 && !transakce && !Prazdne()) {
        qCWarning(lcAccounting) << "totals of a save that ended without its transaction dropped";
        Zahod();
    }
    ++m_ramce;
}

void TSouctyUlozeni::UkonciRamec(bool transakce) {
    // Compared before the depth is lowered. ZapisRamec removes the frame's collection, so one
    // still present here was not finished, and it is dropped even when a transaction goes on.
    if (!m_vlastni.empty() && m_vlastni.back().ramec == m_ramce) {
        // Its work failed before they were written.
        if (!m_vlastni.back().radky.empty() || !m_vlastni.back().syntetiky.empty())
            qCWarning(lcAccounting) << "totals of a failed frame dropped";
        m_vlastni.pop_back();
    }
    // The depth is lowered inside the condition, so the rest is tested just for the outermost
    // frame; with a transaction running the save's rows stay for its commit.
    if (m_ramce > 0 && --m_ramce == 0 && !transakce && !Prazdne()) {
        // The outermost frame ended without writing them: its work failed.
        qCWarning(lcAccounting) << "totals of a failed save dropped";
        Zahod();
    }
}

bool TSouctyUlozeni::Prazdne() const {
    // A row that is merely required to exist counts as content too, since its check is still to be
    // made.
    return m_ulozeni.radky.empty() && m_ulozeni.syntetiky.empty() &&
           std::all_of(m_vlastni.begin(), m_vlastni.end(),
                       [](const TSber &s) { return s.radky.empty() && s.syntetiky.empty(); });
}

// A repeated call in the same frame changes nothing, and outside any frame there is nothing to
// open. From here Sber() returns the new collection until the frame ends or a deeper one opens its
// own.
void TSouctyUlozeni::VlastniRamec() {
    if (m_ramce > 0 && (m_vlastni.empty() || m_vlastni.back().ramec != m_ramce))
        m_vlastni.push_back(TSber{m_ramce, {}, {}});
}

void TSouctyUlozeni::ZapisRamec(bool hned) {
    if (m_vlastni.empty() || m_vlastni.back().ramec != m_ramce)
        return;
    // Taken off the stack before any work, so that Pripoj reaches the surrounding rows through
    // Sber(), and a failure below leaves nothing of this frame behind.
    TSber sber = std::move(m_vlastni.back());
    m_vlastni.pop_back();
    if (hned) {
        ZapisSber(std::move(sber));
        return;
    }
    // All rows are locked before the first one is joined: a lock that fails leaves the surrounding
    // rows untouched.
    for (const TRadek &radek : sber.radky)
        ZamkniRadek(radek);
    Pripoj(std::move(sber));
}

void TSouctyUlozeni::Pripoj(TSber sber) {
    for (TRadek &vlastni : sber.radky) {
        // The reference stays valid through the loops below: the Pridej calls find this same row
        // and add no other, so the vector does not move.
        TRadek &radek = Radek(vlastni.master, vlastni.keyFields, vlastni.key, vlastni.etapa);
        radek.mustExist = radek.mustExist || vlastni.mustExist;
        // Its payment steps came after what the rows around it gathered by then.
        const long double uhrazeno = Zmena(radek, kPoleUhrazeno),
                          uhrazVlastni = Zmena(radek, kPoleUhrazVlastni), drive = Zmena(radek, kPoleDrive),
                          driveVlastni = Zmena(radek, kPoleDriveVlastni);
        // A step recorded its amounts from the frame's own start, so the surrounding change is
        // added. With 100 gathered outside and a step at 50 inside, the joined step stands at 150.
        for (TKrokStavu &krok : vlastni.stav) {
            krok.uhrazeno += uhrazeno;
            krok.vlastni += uhrazVlastni;
            krok.drive += drive;
            krok.driveVlastni += driveVlastni;
            radek.stav.push_back(std::move(krok));
        }
        for (const auto &[pole, zmena] : vlastni.zmeny)
            Pridej(radek.master, radek.keyFields, radek.key, pole, zmena, radek.etapa, false);
    }
    for (const auto &[ucet, etapa] : sber.syntetiky)
        Syntetika(ucet, etapa);
}

// Finds the row of this table, key fields and key, or appends it; a row found keeps the label it
// was first given. The returned reference holds until another row is appended, which may move the
// vector.
TSouctyUlozeni::TRadek &TSouctyUlozeni::Radek(TTable *master, const QString &keyFields,
                                              const QVariantList &key, const QString &etapa) {
    TSber &sber = Sber();
    std::vector<TRadek> &radky = sber.radky;
    // Equal keys give equal texts, whatever the types of their values.
    const auto hash = [](const TTable *m, const QString &fields, const QVariantList &values) {
        std::size_t h = qHashMulti(0, m, fields);
        for (const QVariant &v : values)
            h = qHashMulti(h, v.toString());
        return h;
    };
    // Zapis and Zahod empty the rows but leave the index. After three rows were written the count
    // still says 3 against a size of 0, so the old positions are thrown away before the lookup.
    if (sber.zaindexovano != radky.size()) { // emptied or replaced: only this adds rows
        sber.podleKlice.clear();
        for (std::size_t i = 0; i < radky.size(); ++i)
            sber.podleKlice.emplace(hash(radky[i].master, radky[i].keyFields, radky[i].key), i);
        sber.zaindexovano = radky.size();
    }
    const std::size_t h = hash(master, keyFields, key);
    for (auto [it, end] = sber.podleKlice.equal_range(h); it != end; ++it) {
        TRadek &r = radky[it->second];
        // Different keys may share a hash, so the hash just narrows the candidates and the full
        // comparison decides.
        if (r.master == master && r.keyFields == keyFields && r.key == key)
            return r;
    }
    // The current size is the position the row appended below will take.
    sber.podleKlice.emplace(h, radky.size());
    sber.zaindexovano = radky.size() + 1;
    TRadek &radek = radky.emplace_back();
    radek.master = master;
    radek.keyFields = keyFields;
    radek.key = key;
    radek.etapa = etapa;
    return radek;
}

// The change gathered so far, not the amount in the table; zero for a field not touched yet.
long double TSouctyUlozeni::Zmena(const TRadek &radek, const QString &pole) const {
    for (const auto &[nazev, zmena] : radek.zmeny)
        if (nazev == pole)
            return zmena;
    return 0;
}

void TSouctyUlozeni::Pridej(TTable *master, const QString &keyFields, const QVariantList &key,
                            const QString &pole, long double zmena, const QString &etapa, bool mustExist) {
    // A negligible change is left out, unless the row must exist: then it is registered anyway, so
    // that the write checks for it.
    if (!mustExist && !JeZmenaSouctu(zmena))
        return;
    TRadek &radek = Radek(master, keyFields, key, etapa);
    radek.mustExist = radek.mustExist || mustExist;
    if (pole.isEmpty())
        return;
    const auto it =
        std::find_if(radek.zmeny.begin(), radek.zmeny.end(), [&](const auto &z) { return z.first == pole; });
    // Changes of one field are summed: +100 and then -100 leave a zero, and MeniRadek later spares
    // the row its write.
    if (it != radek.zmeny.end())
        it->second += zmena;
    else
        radek.zmeny.emplace_back(pole, zmena);
}

void TSouctyUlozeni::PridejDetail(TTable *master, const QString &keyFields,
                                  const std::vector<int> &detailKeyIndexes, TField *detailField,
                                  const QString &pole, const QVariant &stare, bool odebrat, bool mustExist,
                                  const QString &etapa, bool syntetika) {
    // A new detail has no old values, so its key cannot count as changed and it takes the
    // single-posting branch at the end.
    const bool novy = !stare.isValid() || stare.isNull();
    const QVariantList stary = novy ? QVariantList() : stare.toList();
    const TDataSet *detail = detailField->DataSet();
    QVariantList newKey, oldKey;
    bool keyChanged = false;
    for (int index : detailKeyIndexes) {
        newKey << detail->Fields()[index]->AsVariant();
        // The old row is a list of values by field position, so the key indexes address it just as
        // they address the detail's fields.
        oldKey << stary.value(index);
        if (!novy && oldKey.back() != newKey.back())
            keyChanged = true;
    }
    const long double oldAmount = VarAsFloat(stary.value(detail->Fields().IndexOf(detailField)));
    const long double newAmount = odebrat ? 0 : FieldAsFloat(detailField);
    // An unchanged key with a difference below a cent ends here. A new detail under a required
    // master goes on even with a zero amount, so that the master's existence is still checked.
    if (!keyChanged && RoundEx(-2, newAmount - oldAmount) == 0 && (!mustExist || !novy || odebrat))
        return;
    // The synthetic row is taken from the first key value, so with syntetika on the account must
    // come first in keyFields.
    const auto pridej = [&](const QVariantList &key, long double zmena) {
        Pridej(master, keyFields, key, pole, zmena, etapa, mustExist);
        if (syntetika && RoundEx(-2, zmena) != 0)
            Syntetika(key.value(0).toString(), etapa);
    };
    // Moving a detail from A to B while its amount goes from 100 to 120 takes 100 from A and adds
    // 120 to B; under the same key just 20 is added. A removal takes the old amount from the old
    // key. With mustExist the old master is required as well.
    if (keyChanged || odebrat) {
        pridej(oldKey, -oldAmount);
        if (!odebrat)
            pridej(newKey, newAmount);
    } else {
        pridej(newKey, newAmount - oldAmount);
    }
}

void TSouctyUlozeni::Syntetika(const QString &ucet, const QString &etapa) {
    // Characters four to six hold the analytic part; where they are blank the account is itself
    // the synthetic row and needs no sum.
    if (ucet.mid(3, 3).trimmed().isEmpty())
        return;
    const QString syntetika = ucet.left(3);
    auto &syntetiky = Sber().syntetiky;
    // After "311001" is noted, "311002" adds nothing, as both belong to 311; the first account and
    // its label stand for the group.
    if (std::none_of(syntetiky.begin(), syntetiky.end(),
                     [&](const auto &s) { return s.first.left(3) == syntetika; }))
        syntetiky.emplace_back(ucet, etapa);
}

void TSouctyUlozeni::StavUhrady(TTable *master, const QString &rada, const QString &cislo,
                                const QVariant *datum, const QString &etapa) {
    if (rada.trimmed().isEmpty())
        return;
    // The row is registered even without an amount change, because a step alone makes MeniRadek
    // report something to write.
    TRadek &radek = Radek(master, QStringLiteral("DoklSRada;DoklSCislo"), QVariantList{rada, cislo}, etapa);
    TKrokStavu krok;
    // No pointer leaves the payment dates alone, whereas a pointer to a Null value still has them
    // worked out anew.
    krok.sDatem = datum != nullptr;
    if (datum)
        krok.datum = *datum;
    // A snapshot of the changes so far, so the payment has to be added before this call. Payments
    // of 100 and 50, each followed by a call, give steps at 100 and 150.
    krok.uhrazeno = Zmena(radek, kPoleUhrazeno);
    krok.vlastni = Zmena(radek, kPoleUhrazVlastni);
    krok.drive = Zmena(radek, kPoleDrive);
    krok.driveVlastni = Zmena(radek, kPoleDriveVlastni);
    radek.stav.push_back(std::move(krok));
}

TTable *TSouctyUlozeni::Kurzor(TTable *master) {
    // The file is compared as well as the master, since the same table object may have been
    // switched to another database.
    auto it = std::find_if(m_kurzory.begin(), m_kurzory.end(), [master](const auto &k) {
        return k->master == master && k->databaseName == master->DatabaseName() &&
               k->tableName == master->TableName();
    });
    if (it == m_kurzory.end()) {
        auto kurzor = std::make_unique<TKurzor>();
        kurzor->master = master;
        kurzor->databaseName = master->DatabaseName();
        kurzor->tableName = master->TableName();
        kurzor->table = CreateTableLike(master);
        kurzor->table->setObjectName(master->objectName()); // messages name the master's table
        // A cursor left on a former unit's file goes.
        std::erase_if(m_kurzory, [master](const auto &k) { return k->master == master || !k->master; });
        // Appended after the removal above, whose test on the master would otherwise take the new
        // cursor too.
        m_kurzory.push_back(std::move(kurzor));
        it = std::prev(m_kurzory.end());
    }
    TTable *table = (*it)->table.get();
    // Zavri closes the cursors but keeps them, so one that is reused may need opening again.
    if (!table->Active())
        table->Open();
    return table;
}

bool TSouctyUlozeni::MeniRadek(const TRadek &radek) {
    return !radek.stav.empty() || std::any_of(radek.zmeny.begin(), radek.zmeny.end(),
                                              [](const auto &z) { return JeZmenaSouctu(z.second); });
}

TTable *TSouctyUlozeni::NaRadek(const TRadek &radek) {
    TTable *t = Kurzor(radek.master);
    // A missing row that need not exist yields null, and the callers then pass over it together
    // with its changes.
    if (t->Locate(radek.keyFields, KlicSouctu(radek.key)))
        return t;
    if (radek.mustExist) {
        // The key names the missing record (an account the chart lacks), the stage's caption
        // its table, as the user knows it.
        QStringList klic;
        for (const QVariant &hodnota : radek.key)
            klic << hodnota.toString();
        throw EDatabaseError(QStringLiteral("Neexistuje nadřízený záznam - %1 (%2)")
                                 .arg(radek.etapa.isEmpty() ? NazevProZpravu(radek.master) : radek.etapa,
                                      klic.join(QStringLiteral(", "))));
    }
    return nullptr;
}

void TSouctyUlozeni::ZamkniRadek(const TRadek &radek) {
    // The same test as in ZapisRadek: a row whose changes cancelled out is still looked up when
    // required, but not locked.
    const bool zapsat = MeniRadek(radek);
    if (!zapsat && !radek.mustExist)
        return;
    VEtape(radek.etapa, [&] {
        TTable *t = NaRadek(radek);
        if (t && zapsat)
            HoldNamingLockHolder(t);
    });
}

// Reads the stored amounts, replays the payment steps on them, then stores the final sums. With
// 200 stored, a step at 100 and a later 50 without a step, the letter is worked out at 300, the
// field goes back to 200 and ends at 350.
void TSouctyUlozeni::ZapisRadek(const TRadek &radek) {
    const bool zapsat = MeniRadek(radek);
    if (!zapsat && !radek.mustExist)
        return;
    VEtape(radek.etapa, [&] {
        TTable *t = NaRadek(radek);
        if (!t || !zapsat)
            return;
        EditNamingLockHolder(t);
        // The cursor is shared by later rows, so an exception between the edit and the post must
        // not leave it editing. After a successful post this does nothing.
        const TScopeCleanup zpet([&] {
            if (t->State() != dsBrowse)
                t->Cancel();
        });
        const auto castka = [t](const QString &pole) {
            TField *field = t->FieldByName(pole);
            return field->IsNull() ? 0.0L : (long double)field->AsFloat();
        };
        // Rounded to the decimals of the field itself, so the steps see amounts as the table would
        // hold them.
        const auto nastav = [t](const QString &pole, long double hodnota) {
            TField *field = t->FieldByName(pole);
            field->SetAsFloat(double(RoundEx(-AmountDecimals(field), hodnota)));
        };
        // Read before the replay, which overwrites the paid fields; the entries run parallel to
        // zmeny and are paired by index below.
        std::vector<std::pair<QString, long double>> puvodni;
        for (const auto &[pole, zmena] : radek.zmeny)
            puvodni.emplace_back(pole, castka(pole));
        if (!radek.stav.empty()) {
            // Each step sees the paid amounts as they stood when it was asked for.
            const long double uhrazeno = castka(kPoleUhrazeno), vlastni = castka(kPoleUhrazVlastni),
                              drive = castka(kPoleDrive), driveVlastni = castka(kPoleDriveVlastni);
            // Paid-before amounts are set only when some step moved them: a Null stays Null.
            const bool sDrive = std::any_of(radek.stav.begin(), radek.stav.end(), [](const TKrokStavu &k) {
                return k.drive != 0 || k.driveVlastni != 0;
            });
            TField *prvni = t->FieldByName(QStringLiteral("DatumPrvniUhrady"));
            TField *datum = t->FieldByName(QStringLiteral("DatumPoslUhrady"));
            QString pismeno;
            for (const TKrokStavu &krok : radek.stav) {
                nastav(kPoleUhrazeno, uhrazeno + krok.uhrazeno);
                nastav(kPoleUhrazVlastni, vlastni + krok.vlastni);
                if (sDrive) {
                    nastav(kPoleDrive, drive + krok.drive);
                    nastav(kPoleDriveVlastni, driveVlastni + krok.driveVlastni);
                }
                if (krok.sDatem) {
                    // Read back from the fields, so the date rules get the rounded amounts.
                    const double u = t->FieldByName(kPoleUhrazeno)->AsFloat();
                    const double v = t->FieldByName(kPoleUhrazVlastni)->AsFloat();
                    // The date already in the field goes in as the starting point, so a step
                    // builds on what the step before it left.
                    prvni->SetAsVariant(TdmC::DatumPrvniUhrady(prvni->AsVariant(), krok.datum, u, v));
                    datum->SetAsVariant(TdmC::DatumPoslUhrady(datum->AsVariant(), krok.datum, u, v));
                }
                // Worked out from the cursor's row, which must already hold the step's amounts;
                // the last step's letter is the one stored.
                pismeno = TdmC::PismenoStavuUhrad(t);
            }
            t->FieldByName(QStringLiteral("StavUhrad"))->SetAsString(pismeno);
            // The paid fields return to their stored values, as a field without a gathered change
            // is not written by the loop below; the letter and the dates stay.
            nastav(kPoleUhrazeno, uhrazeno);
            nastav(kPoleUhrazVlastni, vlastni);
            if (sDrive) {
                nastav(kPoleDrive, drive);
                nastav(kPoleDriveVlastni, driveVlastni);
            }
        }
        for (size_t i = 0; i < radek.zmeny.size(); ++i)
            nastav(radek.zmeny[i].first, puvodni[i].second + radek.zmeny[i].second);
        t->Post();
    });
}

void TSouctyUlozeni::Zapis() {
    TSber &sber = Sber();
    // The collection is emptied before the writing starts but stays on the stack, so a frame
    // gathering its own goes on gathering.
    ZapisSber(TSber{sber.ramec, std::exchange(sber.radky, {}), std::exchange(sber.syntetiky, {})});
}

void TSouctyUlozeni::ZapisSber(TSber sber) {
    const std::vector<TRadek> radky = std::move(sber.radky);
    const auto syntetiky = std::move(sber.syntetiky);
    std::vector<TTable *> zapsane;
    for (const TRadek &radek : radky) {
        ZapisRadek(radek);
        // One entry per master, however many of its rows were written, so that it is refreshed
        // once.
        if (std::find(zapsane.begin(), zapsane.end(), radek.master) == zapsane.end())
            zapsane.push_back(radek.master);
    }
    // The chart's synthetic rows after their analytic rows; the chart's own table is read anew
    // by the sum.
    if (TdmL *l = dmL())
        for (const auto &[ucet, etapa] : syntetiky)
            VEtape(etapa, [&] { l->PrepocetSyntetiky(ucet, false); });
    for (TTable *master : zapsane)
        if (syntetiky.empty() || !dmL() || master != dmL()->taRozvrh)
            ObnovTabulku(master);
}

void TSouctyUlozeni::Zahod() {
    m_ulozeni.radky.clear();
    m_ulozeni.syntetiky.clear();
    // The frames' collections are emptied but not removed: their frames still run, and ZapisRamec
    // must find them by depth.
    for (TSber &sber : m_vlastni) {
        sber.radky.clear();
        sber.syntetiky.clear();
    }
}

void TSouctyUlozeni::Zavri() {
    if (TdmL *l = dmL())
        l->ZavriKurzorSyntetiky();
    for (const auto &kurzor : m_kurzory)
        RunLogged(
            [&kurzor] {
                if (kurzor->table->Active())
                    kurzor->table->Close();
            },
            QStringLiteral("closing the totals' cursor"));
}

// ---- module C's entries ------------------------------------------------------------------------

TSouctyUlozeni &TdmC::SouctyUlozeni() {
    // Made on first use and then kept, so the callers of this module share one depth count and one
    // set of rows.
    if (!m_souctyUlozeni)
        m_souctyUlozeni = std::make_unique<TSouctyUlozeni>();
    return *m_souctyUlozeni;
}
