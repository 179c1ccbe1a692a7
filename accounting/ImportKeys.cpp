// The document a line of an imported file names by its series and number. A spreadsheet that
// opened and saved an export reads the numbers as figures and writes "0003" as "3": such a number
// names the document stored with the zeros, and a new document takes the width of its series, so
// that the line overwrites, collides with or adds the document a typed designation names.

#include "accounting/CashRecordValues.h"
#include "accounting/DmC.h"
#include "accounting/Logging.h"
#include "lib/DataSetUtils.h"
#include "lib/SqlTexts.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "platform/sql/TQuery.h"
#include "registers/CalcFieldHelpers.h"
#include "registers/DmL.h"
#include "registers/DocumentNumbers.h"
#include "system/DataModules.h"

#include <algorithm>

const QSet<QString> &TdmC::CislaVRade(TTable *doklady, const char *radaPole, const char *cisloPole,
                                      const QString &rada) {
    QHash<QString, QSet<QString>> &rady = m_cislaRad[doklady];
    if (!m_importBezi)
        rady.clear();
    auto it = rady.find(rada);
    if (it == rady.end()) {
        TQuery query;
        query.SQL().SetText(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :Rada")
                .arg(QLatin1String(cisloPole), SQLTableName(doklady), QLatin1String(radaPole)));
        query.ParamByName(QStringLiteral("Rada")).SetAsString(rada);
        query.Open();
        QSet<QString> cisla;
        for (const TField *field = query.Fields()[0]; !query.Eof(); query.Next())
            cisla.insert(field->AsString());
        it = rady.insert(rada, std::move(cisla));
    }
    return *it;
}

std::optional<QString> TdmC::PristiCisloVRadeImportu(const QString &rada) {
    TdmL *l = dmL();
    if (!l)
        return std::nullopt;
    if (!m_importBezi)
        return l->PristiCisloRady(rada);
    auto it = m_pristiCisla.find(rada);
    if (it == m_pristiCisla.end())
        it = m_pristiCisla.insert(rada, l->PristiCisloRady(rada));
    return *it;
}

QString TdmC::CisloDokladuZeSouboru(TTable *doklady, const char *radaPole, const char *cisloPole,
                                    const QString &rada, QString &cislo) {
    // A number with its zeros, or one a spreadsheet does not read as a figure, is as written.
    if (rada.isEmpty() || !BezNul(cislo))
        return {};
    std::optional<QString> pristi;
    try {
        pristi = PristiCisloVRadeImportu(rada);
    } catch (const std::exception &e) {
        // The list cannot be read here: the number stays as written, and the record's save reports
        // what stops it.
        qCWarning(lcAccounting).noquote() << "series" << rada << "of an imported number:" << MessageOf(e);
        return {};
    }
    // A series the list lacks has no width; its line is refused by its series.
    if (!pristi || !JenCislice(*pristi))
        return {};
    // The stored documents are sought up to the field's width: a next number typed short since
    // (which typing lets through with a warning) does not hide those numbered wider before. The
    // series' numbers are at hand, so each width costs no lookup.
    const QSet<QString> &cislaRady = CislaVRade(doklady, radaPole, cisloPole, rada);
    QStringList ulozena;
    const qsizetype nejdelsi = std::max(pristi->size(), qsizetype(Pole(doklady, cisloPole)->Size()));
    for (qsizetype delka = cislo.size(); delka <= nejdelsi; ++delka)
        if (const QString moznost = cislo.rightJustified(delka, u'0'); cislaRady.contains(moznost))
            ulozena << moznost;
    if (ulozena.size() > 1) {
        QStringList oznaceni;
        for (const QString &ulozene : ulozena)
            oznaceni << SlozOznaceni(rada, ulozene);
        return QStringLiteral("Číslo dokladu %1 řady %2 může označovat doklady %3. Zapište v souboru číslo "
                              "dokladu celé, i s úvodními nulami.")
            .arg(cislo, rada, oznaceni.join(QStringLiteral(", ")));
    }
    if (!ulozena.isEmpty())
        cislo = ulozena.front();
    else if (pristi->size() > cislo.size())
        cislo = cislo.rightJustified(pristi->size(), u'0');
    return {};
}

QString TdmC::ImportedKey(TTable *table, const std::vector<TField *> &fields, QVariantList &key) {
    // The table whose documents the key's series and number name: a document table its own, an
    // item table its documents'.
    TTable *doklady = table;
    auto [radaPole, cisloPole] = PoleRadyACisla(table);
    if (!radaPole) {
        if (table == taPokladnaSD)
            doklady = taPokladna;
        else if (table == taBankaP)
            doklady = taBanka;
        else if (table == taPrevPrikP)
            doklady = taPrevPrik;
        else if (table == taDenik)
            doklady = taDenik; // a journal row names the rows of its document
        else
            return TdmAbsSL::ImportedKey(table, fields, key);
        radaPole = "DoklRada";
        cisloPole = "DoklCislo";
    }
    qsizetype rada = -1, cislo = -1;
    for (std::size_t i = 0; i < fields.size() && qsizetype(i) < key.size(); ++i) {
        if (fields[i]->FieldName().compare(QLatin1String(radaPole), Qt::CaseInsensitive) == 0)
            rada = qsizetype(i);
        else if (fields[i]->FieldName().compare(QLatin1String(cisloPole), Qt::CaseInsensitive) == 0)
            cislo = qsizetype(i);
    }
    if (rada < 0 || cislo < 0 || key[rada].isNull() || key[cislo].isNull())
        return TdmAbsSL::ImportedKey(table, fields, key);
    // The number's width is its series': the series first, as the list stores it.
    QString radaDokladu = key[rada].toString();
    if (const TKodovePole &kod = KodovePole(table, fields[std::size_t(rada)]); kod.registr)
        if (QString chyba =
                KodZeSouboru(kod.registr, kod.klic, fields[std::size_t(rada)]->Size(), radaDokladu);
            !chyba.isEmpty())
            return chyba;
    key[rada] = radaDokladu;
    QString cisloDokladu = key[cislo].toString();
    if (QString chyba = CisloDokladuZeSouboru(doklady, radaPole, cisloPole, radaDokladu, cisloDokladu);
        !chyba.isEmpty())
        return chyba;
    key[cislo] = cisloDokladu;
    return TdmAbsSL::ImportedKey(table, fields, key);
}

QString TdmC::ImportedValue(TTable *table, TField *field, QString &value) {
    TdmL *l = dmL();
    return l ? l->ImportedValue(table, field, value) : QString();
}

TTable *TdmC::CodeRegister(const TTable *table, const TField *field, QString &klic) const {
    const TdmL *l = dmL();
    return l ? l->CodeRegister(table, field, klic) : nullptr;
}

void TdmC::ZapomenKodyZeSouboru() {
    TdmAbsSL::ZapomenKodyZeSouboru();
    if (TdmL *l = dmL())
        l->ZapomenKodyZeSouboru();
}

QString TdmC::JedenUhrazenyDoklad(TTable *table, std::vector<TField *> &zadana) {
    // The payments; a journal row's series and number name the open item it belongs to, which no
    // designation need name.
    if (table != taPokladna && table != taBankaP && table != taIntDokl && table != taPrevPrikP)
        return {};
    TField *oznaceni = Pole(table, "DokladS");
    TField *rada = Pole(table, "DoklSRada");
    TField *cislo = Pole(table, "DoklSCislo");
    const auto zadano = [&zadana](const TField *field) {
        return std::find(zadana.begin(), zadana.end(), field) != zadana.end();
    };
    // What the line says of the paid document: a new line what its columns hold, an overwrite
    // what it changed in the stored record.
    const bool novy = table->State() != dsEdit;
    const bool daneOznaceni = novy ? !oznaceni->AsString().isEmpty() : zadano(oznaceni);
    const bool danaRadaACislo =
        novy ? !rada->AsString().isEmpty() || !cislo->AsString().isEmpty() : zadano(rada) || zadano(cislo);
    // The designation alone: its rule splits it into the series and number, as typing it does.
    if (!danaRadaACislo)
        return {};
    // A number written without its zeros names the plan stored with them.
    if (QString chyba = UhrazenyDokladImportu(table); !chyba.isEmpty())
        return chyba;
    const QString slozene = rada->AsString().isEmpty() && cislo->AsString().isEmpty()
                                ? QString()
                                : SlozOznaceni(rada->AsString(), cislo->AsString());
    if (slozene == oznaceni->AsString())
        return {};
    // The series and number alone: the designation follows them, and brings what typing it
    // brings.
    if (!daneOznaceni) {
        if (slozene.isEmpty())
            oznaceni->Clear();
        else
            oznaceni->SetAsString(slozene);
        if (!novy)
            zadana.push_back(oznaceni);
        return {};
    }
    return QStringLiteral("Uhrazovaný doklad %1 (údaj %2) není doklad řady %3 s číslem %4 (údaje %5 a %6). "
                          "Opravte v souboru jeden z údajů tak, aby označovaly týž doklad.")
        .arg(oznaceni->AsString(), oznaceni->DisplayLabel(), rada->AsString(), cislo->AsString(),
             rada->DisplayLabel(), cislo->DisplayLabel());
}

QString TdmC::UhrazenyDokladImportu(TTable *table) {
    // A planned payment's own number is its key; a record that pays one names it by its series
    // and number as well.
    TField *cisloPole = table == taPZ ? nullptr : table->FindField(QStringLiteral("DoklSCislo"));
    if (!cisloPole || !table->FindField(QStringLiteral("DoklSRada")))
        return {};
    QString cislo = cisloPole->AsString();
    if (QString chyba = CisloDokladuZeSouboru(taPZ, "DoklSRada", "DoklSCislo",
                                              Pole(table, "DoklSRada")->AsString(), cislo);
        !chyba.isEmpty())
        return chyba;
    if (cislo != cisloPole->AsString())
        cisloPole->SetAsString(cislo);
    return {};
}
