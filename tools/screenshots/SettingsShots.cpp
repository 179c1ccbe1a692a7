// Pictures of the company settings window of a firm with double entry: the page of the basic
// data, the VAT page with its period locked, the page of the processed period, the currencies,
// homebanking and invoicing.

#include "ShotUnit.h"

#include "lib/IniFiles.h"
#include "platform/db/TTable.h"
#include "registers/FormFirmaNastaveni.h"
#include "system/Firmy.h"

#include <QtCore/QDate>
#include <QtWidgets/QTreeWidget>

namespace {

// Turns the settings form to the page of the given tree node and saves the whole form. The node is
// matched by its exact text, diacritics included, so a renamed page gives false and no picture; of
// several nodes with the same text the first is used.
bool ShotOf(TfmFirmaNastaveni *form, const QString &node, const QString &path) {
    // MatchRecursive reaches nodes at every depth; without it only the top level of the tree would
    // be searched.
    const auto found = form->twObsah()->findItems(node, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty())
        return false;
    form->twObsah()->setCurrentItem(found.front());
    return ShotSave(form, path);
}

// A household's settings on its kinds of incomes and expenses.
bool SaveHouseholdSettings(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    // This firm is local to the function, so it is gone before the caller builds the company's
    // one.
    TShotFirm sample(makeGlobalFolders);
    sample.Firma().TypOrganizace = QStringLiteral("H");
    sample.Firma().Nazev = QStringLiteral("Domácnost Novákových");
    sample.Firma().PravnickaOsoba = false;
    const QString unit = sample.MakeUnit();
    ShotRows(sample.S(), "LSLOUPCE.DB", {"Sloupec", "Nazev"},
             {{"01", "Mzda"}, {"02", "Jídlo"}, {"03", "Domácnost"}});
    // Each kind points to a column from the rows above through Sloupec, for example JIDLO to 02,
    // so a new kind needs its column there too. SmerPlatby is P for the income and V for the two
    // expenses.
    ShotRows(sample.S(), "LDRUHY.DB", {"Druh", "Nazev", "SmerPlatby", "Sloupec"},
             {{"MZDA", "Výplata", "P", "01"},
              {"JIDLO", "Potraviny", "V", "02"},
              {"DOMA", "Domácnost", "V", "03"}});
    if (!sample.Open())
        return false;
    TfmFirmaNastaveni *form = CreateForm<TfmFirmaNastaveni>();
    form->resize(760, 560);
    form->show();
    form->activateWindow();
    // The result is kept in a variable so that the form can be deleted before the return, while
    // the firm it was opened on still exists.
    const bool ok = ShotOf(form, QStringLiteral("Druhy příjmů a výdajů"),
                           out + QStringLiteral("/settings-household.png"));
    delete form;
    return ok;
}

} // namespace

// Takes the household's picture first and then the company's six. The two parts are independent: a
// failed household doesn't stop the company's pictures, it only makes the final result false.
bool SaveCompanySettings(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    const bool domacnost = SaveHouseholdSettings(out, makeGlobalFolders);
    TShotFirm sample(makeGlobalFolders);
    // Points into the sample itself, so these values are changed in place; they have to be
    // complete before MakeUnit is called.
    TBoFirma *firma = &sample.Firma();
    firma->Ulice = QStringLiteral("Lesní");
    firma->CisloPopisne = QStringLiteral("128");
    firma->PSC = QStringLiteral("73801");
    firma->Misto = QStringLiteral("Frýdek-Místek");
    firma->Okres = QStringLiteral("Frýdek-Místek");
    firma->Stat = QStringLiteral("ČR");
    firma->ICO = QStringLiteral("25596641");
    firma->DIC = QStringLiteral("CZ25596641");
    firma->Telefon = QStringLiteral("558 123 456");
    firma->Email = QStringLiteral("info@truhlarstvi-dub.cz");
    firma->WWW = QStringLiteral("www.truhlarstvi-dub.cz");
    firma->PravnickaOsoba = true;
    firma->PlatDPH = true;
    firma->DatumOtevUcetKnih = TDateTime::fromDate(QDate(2024, 1, 1));
    firma->KdyZaloha = TDateTime::fromDateTime(QDate(2024, 6, 30), QTime(17, 5));
    const QString unit = sample.MakeUnit();
    {
        // The tables of this block are written directly in the unit's directory and destroyed at
        // its end, before the firm is opened.
        TTable settings;
        // Takes the settings record ready for editing; the values set below reach the table only
        // with Post.
        ShotEditSettings(settings, unit + QStringLiteral("/LDATA/S"));
        // The three periods differ on purpose of the pictures: March is being processed, the whole
        // year is tracked and April is the VAT period, so a date shown on the wrong page is easy
        // to notice. Each start needs its end in the same list.
        const std::pair<const char *, QDate> dates[] = {
            {"ZpracovavaneObdobiOd", QDate(2024, 3, 1)}, {"ZpracovavaneObdobiDo", QDate(2024, 3, 31)},
            {"SledovaneObdobiOd", QDate(2024, 1, 1)},    {"SledovaneObdobiDo", QDate(2024, 12, 31)},
            {"ObdobiDPHOd", QDate(2024, 4, 1)},          {"ObdobiDPHDo", QDate(2024, 4, 30)}};
        for (const auto &[field, date] : dates)
            settings.FieldByName(QLatin1String(field))->SetAsDateTime(TDateTime::fromDate(date));
        // The flag and the text below belong together: one marks the VAT period as locked, the
        // other tells who locked it and when.
        settings.FieldByName(QStringLiteral("ObdobiDPHLocked"))->SetAsBoolean(true);
        settings.FieldByName(QStringLiteral("ObdobiDPHLockInfo"))
            ->SetAsString(QStringLiteral("Jana 12.5.2024 9:41:07"));
        settings.FieldByName(QStringLiteral("MaxProcRozdilDPHPrizn"))->SetAsFloat(0.5);
        settings.FieldByName(QStringLiteral("RejstrikZapsana"))->SetAsBoolean(true);
        settings.FieldByName(QStringLiteral("RejstrikSoud"))
            ->SetAsString(QStringLiteral("Krajský soud v Ostravě"));
        settings.FieldByName(QStringLiteral("RejstrikZnacka"))->SetAsString(QStringLiteral("C 12345"));
        settings.FieldByName(QStringLiteral("PouzitCiziMeny"))->SetAsBoolean(true);
        settings.FieldByName(QStringLiteral("TypMeny"))->SetAsString(QStringLiteral("K"));
        settings.FieldByName(QStringLiteral("Mena"))->SetAsString(QStringLiteral("Kč"));
        settings.FieldByName(QStringLiteral("SplatnostPohl"))->SetAsInteger(14);
        settings.FieldByName(QStringLiteral("TolerovanaSplat"))->SetAsInteger(5);
        settings.FieldByName(QStringLiteral("BlizkaSplat"))->SetAsInteger(3);
        settings.FieldByName(QStringLiteral("ImplKonSym"))->SetAsString(QStringLiteral("0308"));
        settings.FieldByName(QStringLiteral("ZaokCelkem"))->SetAsInteger(0);
        settings.Post();
        TTable meny;
        meny.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        meny.SetTableName(QStringLiteral("LMENY.DB"));
        meny.Open();
        const char *const currencies[][4] = {{"EUR", "Euro", "25.30", "1"},
                                             {"USD", "Americký dolar", "23.15", "1"},
                                             {"PLN", "Polský zlotý", "5.85", "1"}};
        for (const auto &row : currencies) {
            // A currency already in the table is left as it is, so the rows here only fill gaps
            // and don't add a second record with the same code. The accounts and VAT types below
            // are handled the same way.
            if (meny.Locate(QStringLiteral("Mena"), QString::fromUtf8(row[0])))
                continue;
            meny.Append();
            meny.FieldByName(QStringLiteral("Mena"))->SetAsString(QString::fromUtf8(row[0]));
            meny.FieldByName(QStringLiteral("Nazev"))->SetAsString(QString::fromUtf8(row[1]));
            meny.FieldByName(QStringLiteral("Kurz"))->SetAsFloat(QString::fromLatin1(row[2]).toDouble());
            meny.FieldByName(QStringLiteral("Mnozstvi"))->SetAsFloat(QString::fromLatin1(row[3]).toDouble());
            meny.Post();
        }
        TTable ucty;
        ucty.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        ucty.SetTableName(QStringLiteral("LFIRMAUC.DB"));
        ucty.Open();
        // The last column does double duty as the homebanking format and as a switch: BEZ has ABO
        // and becomes the main account with homebanking, EUR has an empty text and gets neither.
        const char *const accounts[][5] = {{"BEZ", "2000145399", "0800", "Praha", "ABO"},
                                           {"EUR", "2000145401", "0800", "Praha", ""}};
        for (const auto &row : accounts) {
            if (ucty.Locate(QStringLiteral("NazevUctu"), QString::fromUtf8(row[0])))
                continue;
            ucty.Append();
            ucty.FieldByName(QStringLiteral("NazevUctu"))->SetAsString(QString::fromUtf8(row[0]));
            ucty.FieldByName(QStringLiteral("BaUcet"))->SetAsString(QString::fromUtf8(row[1]));
            ucty.FieldByName(QStringLiteral("KodBanky"))->SetAsString(QString::fromUtf8(row[2]));
            ucty.FieldByName(QStringLiteral("Misto"))->SetAsString(QString::fromUtf8(row[3]));
            // Looks at the first character only: an empty C string starts with its terminating
            // zero, so hb is false for it.
            const bool hb = row[4][0] != 0;
            ucty.FieldByName(QStringLiteral("Hlavni"))->SetAsBoolean(hb);
            ucty.FieldByName(QStringLiteral("PouzivaHB"))->SetAsBoolean(hb);
            ucty.FieldByName(QStringLiteral("FormatHB"))->SetAsString(QString::fromUtf8(row[4]));
            // The short name and the two folders are filled only for the account with homebanking;
            // the other record keeps these fields untouched.
            if (hb) {
                ucty.FieldByName(QStringLiteral("ZkrNazev"))->SetAsString(QStringLiteral("DUB"));
                ucty.FieldByName(QStringLiteral("CestaProPP"))
                    ->SetAsString(QStringLiteral("/home/dub/banka/prikazy"));
                ucty.FieldByName(QStringLiteral("CestaKVypisu"))
                    ->SetAsString(QStringLiteral("/home/dub/banka/vypisy"));
            }
            ucty.Post();
        }
        TTable types;
        types.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        types.SetTableName(QStringLiteral("LSDPH.DB"));
        types.Open();
        // Plneni is P for received supplies and V for supplies made. P21 and PEU share account
        // 343100, so the account doesn't identify the type; TypDPH does, and it is the key
        // searched for below.
        const char *const rows[][4] = {{"P21", "Tuzemské přijaté plnění", "P", "343100"},
                                       {"V21", "Tuzemské uskutečněné plnění", "V", "343200"},
                                       {"PEU", "Pořízení zboží z jiného státu EU", "P", "343100"}};
        for (const auto &row : rows) {
            if (types.Locate(QStringLiteral("TypDPH"), QString::fromUtf8(row[0])))
                continue;
            types.Append();
            types.FieldByName(QStringLiteral("TypDPH"))->SetAsString(QString::fromUtf8(row[0]));
            types.FieldByName(QStringLiteral("Nazev"))->SetAsString(QString::fromUtf8(row[1]));
            types.FieldByName(QStringLiteral("Plneni"))->SetAsString(QString::fromUtf8(row[2]));
            types.FieldByName(QStringLiteral("UcetDPHz"))->SetAsString(QString::fromUtf8(row[3]));
            types.Post();
        }
    }

    // Opened only now, when the settings, currencies, accounts and VAT types are all stored. When
    // it fails, no form is created and the result is false.
    bool ok = sample.Open();
    if (ok) {
        TfmFirmaNastaveni *form = CreateForm<TfmFirmaNastaveni>();
        form->resize(760, 720);
        form->show();
        form->activateWindow();
        // One form serves all six pictures, turned from page to page. The plain assignment loses
        // nothing, because ok is true on entry to this block.
        ok = ShotOf(form, QStringLiteral("Základní údaje"), out + QStringLiteral("/settings-basic.png"));
        // From here on the earlier result stands on the right of &&, so each page is still
        // pictured after a failure and a single failure is enough to keep ok false.
        ok = ShotOf(form, QStringLiteral("DPH"), out + QStringLiteral("/settings-vat-locked.png")) && ok;
        ok = ShotOf(form, QStringLiteral("Zpracovávané období"),
                    out + QStringLiteral("/settings-period.png")) &&
             ok;
        ok = ShotOf(form, QStringLiteral("Měny"), out + QStringLiteral("/settings-currencies.png")) && ok;
        ok = ShotOf(form, QStringLiteral("Homebanking"), out + QStringLiteral("/settings-homebanking.png")) &&
             ok;
        ok = ShotOf(form, QStringLiteral("Prodej"), out + QStringLiteral("/settings-invoicing.png")) && ok;
        // The form goes before the sample firm, which is destroyed only when the function returns.
        delete form;
    }
    return ok && domacnost;
}
