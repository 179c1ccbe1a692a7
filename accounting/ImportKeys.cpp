// The document a line of an imported file names by its series and number. A spreadsheet that
// opened and saved an export reads the numbers as figures and writes "0003" as "3": such a number
// names the document stored with the zeros, and a new document takes the width of its series, so
// that the line overwrites, collides with or adds the document a typed designation names.

#include "accounting/CashRecordValues.h"
#include "accounting/DmC.h"
#include "accounting/Logging.h"
#include "lib/DataSetUtils.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "registers/CalcFieldHelpers.h"
#include "registers/DmL.h"
#include "registers/DocumentNumbers.h"
#include "system/DataModules.h"

#include <algorithm>

namespace {

// Whether the table stores a document of the series and number.
bool Ulozen(TTable *doklady, const char *radaPole, const char *cisloPole, const QString &rada,
            const QString &cislo) {
    return !LookupEx(doklady, QStringLiteral("%1;%2").arg(QLatin1String(radaPole), QLatin1String(cisloPole)),
                     QVariantList{rada, cislo}, QLatin1String(radaPole), QVariant(), true, true)
                .isNull();
}

} // namespace

QString TdmC::CisloDokladuZeSouboru(TTable *doklady, const char *radaPole, const char *cisloPole,
                                    const QString &rada, QString &cislo) {
    // A number with its zeros, or one a spreadsheet does not read as a figure, is as written.
    if (rada.isEmpty() || cislo.isEmpty() || cislo.front() == u'0' || !JenCislice(cislo))
        return {};
    TdmL *l = dmL();
    if (!l)
        return {};
    std::optional<QString> pristi;
    try {
        pristi = l->PristiCisloRady(rada);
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
    // (which typing lets through with a warning) does not hide those numbered wider before.
    QStringList ulozena;
    const qsizetype nejdelsi = std::max(pristi->size(), qsizetype(Pole(doklady, cisloPole)->Size()));
    for (qsizetype delka = cislo.size(); delka <= nejdelsi; ++delka)
        if (const QString moznost = cislo.rightJustified(delka, u'0');
            Ulozen(doklady, radaPole, cisloPole, rada, moznost))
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
            return {};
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
        return {};
    QString cisloDokladu = key[cislo].toString();
    if (QString chyba =
            CisloDokladuZeSouboru(doklady, radaPole, cisloPole, key[rada].toString(), cisloDokladu);
        !chyba.isEmpty())
        return chyba;
    key[cislo] = cisloDokladu;
    return {};
}

QString TdmC::ImportedValue(TTable *table, TField *field, QString &value) {
    TdmL *l = dmL();
    return l ? l->ImportedValue(table, field, value) : QString();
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
