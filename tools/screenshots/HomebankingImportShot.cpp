// The bank statements window after a homebanking import: an ABO file of two statements of the
// firm's own account read into series B, the items page of the second statement, the new
// statements marked in the list.

#include "ShotUnit.h"

#include "accounting/DmC.h"
#include "agendas/FormCBanka.h"
#include "agendas/Homebanking.h"
#include "agendas/HomebankingImport.h"
#include "forms/FormsHost.h"
#include "lib/FTable.h"
#include "system/DataModules.h"
#include "system/DmLsys.h"
#include "system/SystemApp.h"

#include <QtCore/QFile>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QTreeWidget>

#include <cstdio>
#include <initializer_list>
#include <utility>

namespace {

// A fixed-width line of the statement file: each text at its 1-based position.
QString Radek(std::initializer_list<std::pair<int, QString>> pole) {
    // Later texts win where fields overlap, and a gap between fields stays blank. In Hlavicka the
    // name at 20 is 15 characters long and ends at 34, so setting the three characters at 106
    // first pads the line to 108 and leaves 35 to 105 as spaces.
    QString r;
    for (const auto &[pozice, text] : pole) {
        // The line must reach the end of the new text before the replace, which then swaps exactly
        // as many characters as it inserts and shifts nothing already placed.
        if (r.size() < pozice - 1 + text.size())
            r = r.leftJustified(pozice - 1 + text.size(), u' ');
        r.replace(pozice - 1, text.size(), text);
    }
    return r;
}

// The number has room for three characters, 106 to 108. A longer one would lose its tail to the
// date written from 109.
QString Hlavicka(const char *cislo, const char *datum) {
    return Radek({{1, "074"}, {4, "0000192000145399"}, {20, "TRUHLARSTVI DUB"}, {106, cislo}, {109, datum}});
}

// The widths come from the next field's position: castka fills the 12 characters from 49 to 60,
// kod the single one at 61, and text has 25 from 98 before the date at 123 cuts it off.
QString Polozka(const char *kod, const char *castka, const char *vs, const char *text, const char *datum) {
    return Radek({{1, "075"},
                  {4, "0000192000145399"},
                  {20, "0000000000987654"},
                  {49, castka},
                  {61, kod},
                  {62, vs},
                  {74, "0300"},
                  {78, "0308"},
                  {98, text},
                  {123, datum}});
}

} // namespace

bool SaveHomebankingImport(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    TShotFirm sample(makeGlobalFolders);
    const QString unit = sample.MakeUnit();
    const QString s = sample.S();
    ShotPrepareModuleC(unit);
    ShotRows(sample.L(), "LAGENDY.DB", {"Agenda", "Nazev"}, {{"B", "Bankovní výpisy"}});
    ShotRows(s, "LDOKLADY.DB", {"Rada", "Nazev", "Agenda", "PristiCislo", "Mena", "Ucet"},
             {{"B", "Běžný účet", "B", "0011", "CZK", "221100"}});
    // This row ties the firm's account to series B. The account in the file has the same digits,
    // each part filled with zeros: 19 becomes 000019, followed by 2000145399.
    ShotRows(s, "LFIRMAUC.DB", {"BaUcet", "DoklRada", "PouzivaHB", "FormatHB"},
             {{"19-2000145399", "B", "T", "ABO"}});
    ShotRows(s, "LROZVRH.DB", {"Ucet", "Nazev", "TypUctu"}, {{"221100", "Běžný účet", "A"}});

    // The folder is deleted with this object, so it has to live until the import below has read
    // the file.
    QTemporaryDir slozka;
    const QString soubor = slozka.filePath(QStringLiteral("VYPIS0312.GPC"));
    {
        // The block closes the file at its end, so the whole text is on disk before the import
        // opens it.
        QFile f(soubor);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        const QStringList radky{
            Hlavicka("012", "150324"),
            Polozka("2", "000001850000", "0000240011", "Uhrada faktury 240011", "140324"),
            Polozka("1", "000000230000", "0000003101", "Prkna a listy", "150324"),
            Hlavicka("013", "310324"),
            Polozka("2", "000001250000", "0000240015", "Uhrada faktury 240015", "280324"),
            Polozka("1", "000000016500", "0000000000", "Poplatek za vedeni uctu", "310324"),
            Polozka("1", "000000320000", "0000003107", "Kovani a srouby", "290324")};
        // The join puts line ends only between lines, and the extra one ends the last line too.
        f.write(KodovaniHomebankingu().encode(radky.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }

    bool ok = sample.Open();
    if (!ok)
        return false;
    TdmC *c = ShotConnectModuleC(unit, "bank-statements-import.png");
    if (!c)
        return false;
    // The two numbers are only there to be passed to the call and are not read afterwards. If the
    // module is of another type, the step is skipped without failing the picture.
    if (auto *lsys = qobject_cast<TdmLsys *>(SystemApp().DataModules().dmLsys())) {
        int stary = 0, novy = 0;
        lsys->CheckKeyGen(c->taBankaP, stary, novy);
    }

    QMainWindow frame;
    ShotWorkspace(frame, QSize(960, 560));
    {
        auto *window = CreateForm<TfmCBanka>();
        if (QWidget *sub = window->parentWidget(); sub && qobject_cast<QMdiSubWindow *>(sub)) {
            sub->move(8, 8);
            sub->resize(940, 540);
        }
        window->SetViewMode(5);
        window->twNavig()->setCurrentItem(window->NodeAt(1));
        // The import runs with the window already open and its node chosen. The series is given
        // together with the account found for it.
        const TImportSouboruHB r =
            ImportujVypisHB(soubor, QStringLiteral("B"), UcetRadyHB(QStringLiteral("B")));
        // A failed import still goes on to the picture and the closing below, and only the result
        // turns false.
        if (!r.Ok) {
            std::printf("bank-statements-import.png: the import failed: %s\n", qPrintable(r.Zprava));
            ok = false;
        }
        c->taBanka->Last();
        // The call stands before "&& ok", so the page is switched even after a failed import.
        ok = window->TabSet1Change(1) && ok;
        c->taBankaP->First();
        ok = ShotSave(&frame, out + QStringLiteral("/bank-statements-import.png")) && ok;
        window->CloseForm();
        QApplication::processEvents();
    }
    // The frame dies at the end of this function, so the forms host must let go of its workspace
    // first.
    FormsHost().SetWorkspace(nullptr);
    c->Disconnect();
    return ok;
}
