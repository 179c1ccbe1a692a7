// Pictures of the register windows of a sample firm with double entry: the address book on the
// persons of a partner, the chart of accounts with the figures of the tracked period, the
// re-posting dialog over it, and the currencies with their rates.

#include "ShotUnit.h"

#include "forms/FormsHost.h"
#include "forms/GlobalRegisters.h"
#include "forms/StatusPanels.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "platform/db/TTable.h"
#include "registers/DmL.h"
#include "registers/FormLAdresy.h"
#include "registers/FormLRegistr.h"
#include "registers/FormLRozvrh.h"
#include "registers/LFormulare.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>

#include <algorithm>

namespace {

// Writes the sample rows straight into the tables in directory s, with no form or data module
// involved. It has to run after MakeUnit and before the firm is opened, so that the windows find
// the rows when they read the tables.
void FillSampleUnit(const QString &s) {
    {
        // The inner block destroys the settings table before the other tables are written, and
        // nothing is stored in it until Post.
        TTable settings;
        ShotEditSettings(settings, s);
        settings.FieldByName(QStringLiteral("SledovaneObdobiOd"))
            ->SetAsDateTime(TDateTime::fromDate({2024, 1, 1}));
        // With the start date above, the tracked period covers the whole of 2024, both end days
        // included.
        settings.FieldByName(QStringLiteral("SledovaneObdobiDo"))
            ->SetAsDateTime(TDateTime::fromDate({2024, 12, 31}));
        settings.Post();
    }
    ShotRows(s, "LADRESY.DB",
             {"Firma", "Nazev", "Ulice", "PSC", "Misto", "Stat", "ICO", "DIC", "Telefon", "Mobil", "Email",
              "WWW", "PlatDPH", "Odberatel", "Splatnost"},
             {{"ALFA", "Alfa stavby s.r.o.", "Dlouhá 12", "77900", "Olomouc", "CZ", "25596641", "CZ25596641",
               "585 123 456", "603 111 222", "info@alfastavby.cz", "www.alfastavby.cz", "T", "T", "14"},
              {"BETA", "Beta servis a.s.", "Nádražní 5", "70200", "Ostrava", "CZ", "47675845", "CZ47675845",
               "596 222 333", "", "servis@beta.cz", "www.beta.cz", "T", "T", "30"},
              {"CEDR", "Cedr - dřevo a nábytek", "Lesní 128", "73801", "Frýdek-Místek", "CZ", "12345679", "",
               "558 654 321", "", "cedr@seznam.cz", "", "F", "F", "10"}});
    // Persons belong to an address through Firma. All three carry ALFA, while BETA and CEDR have
    // none, so the page of persons has rows only while ALFA is the current address.
    ShotRows(s, "LADROS.DB", {"Firma", "Osloveni", "Titul", "KrestniJmeno", "Prijmeni", "Funkce", "Email"},
             {{"ALFA", "Vážený pane", "Ing.", "Jan", "Novák", "jednatel", "novak@alfastavby.cz"},
              {"ALFA", "Vážená paní", "", "Petra", "Svobodová", "účetní", ""},
              {"ALFA", "Vážený pane", "", "Tomáš", "Dvořák", "stavbyvedoucí", "dvorak@alfastavby.cz"}});
    ShotRows(s, "LADRUCT.DB", {"Firma", "BaUcet", "KodBanky", "Nazev"},
             {{"ALFA", "19-2000145399", "0800", "Provozní účet"}});
    // Account 311 is the sum of its two analytic accounts, and the figures here are kept in step
    // by hand: turnover 802000 + 140000 = 942000 on one side and 781300 + 120000 = 901300 on the
    // other, opening balance 86400 + 0, and PocetAU 2 for the two rows. A change to 311001 or
    // 311002 needs the same change in 311.
    ShotRows(s, "LROZVRH.DB",
             {"Ucet", "Nazev", "TypUctu", "PSMD", "PSD", "ObratMD", "ObratD", "PocetAU", "Saldokontni"},
             {{"211", "Pokladna", "A", "12500", "0", "184300", "171950", "0", "F"},
              {"221", "Bankovní účty", "A", "245000", "0", "1250400", "1108230.5", "0", "F"},
              {"311", "Odběratelé", "A", "86400", "0", "942000", "901300", "2", "T"},
              {"311001", "Odběratelé - tuzemsko", "A", "86400", "0", "802000", "781300", "0", "T"},
              {"311002", "Odběratelé - zahraničí", "A", "0", "0", "140000", "120000", "0", "T"},
              {"321", "Dodavatelé", "P", "0", "54200", "610300", "655800", "0", "T"},
              {"501", "Spotřeba materiálu", "N", "0", "0", "312450", "0", "0", "F"},
              {"602", "Tržby z prodeje služeb", "V", "0", "0", "0", "942000", "0", "F"}});
    // Kurz goes with the Mnozstvi beside it: 6.42 is the rate for 100 forints, while the other
    // three rates are for a single unit.
    ShotRows(s, "LMENY.DB", {"Mena", "Nazev", "Kurz", "Mnozstvi", "Stat"},
             {{"EUR", "Euro", "25.30", "1", "EU"},
              {"USD", "Americký dolar", "23.15", "1", "US"},
              {"HUF", "Maďarský forint", "6.42", "100", "HU"},
              {"PLN", "Polský zlotý", "5.85", "1", "PL"}});
}

} // namespace

// Opens the registers one after another in a workspace of its own and saves each picture into out.
// A window that doesn't open or a picture that can't be saved turns the result to false, but the
// remaining windows are still tried; only a firm that fails to open skips them all.
bool SaveRegisterWindows(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    TShotFirm sample(makeGlobalFolders);
    sample.MakeUnit();
    FillSampleUnit(sample.S());

    bool ok = sample.Open();
    if (ok) {
        TdmL *l = sample.DmL();
        QMainWindow frame;
        frame.setWindowTitle(QStringLiteral("Varnel"));
        auto *area = new QMdiArea(&frame);
        area->setBackground(QColor(0x80, 0x80, 0x80));
        frame.setCentralWidget(area);
        frame.resize(800, 620);
        frame.show();
        // Declared after the frame, so it is destroyed before the frame and the workspace it
        // points to.
        TFormsHost host;
        host.SetWorkspace(area);
        // The host is a local object set as the current one for the whole program, so the previous
        // host is kept here and put back before this block ends.
        TFormsHost *previousHost = SetFormsHost(&host);
        RegisterLRegistrForms(host);
        RegisterLAdresyForm(host);
        RegisterLRozvrhForm(host);

        ZobrazLAdresy();
        // ZobrazLAdresy hands nothing back here, so the form is taken as the last of the open
        // ones. The empty list is tested first because back() needs an element, and the cast gives
        // null when the last form is of another type.
        auto *adresy =
            qobject_cast<TfmLAdresy *>(host.OpenForms().empty() ? nullptr : host.OpenForms().back());
        if (adresy) {
            adresy->SubWindow()->move(0, 0);
            // The height is only ever raised: a window 400 high becomes 580, one 610 high stays as
            // it is.
            adresy->SubWindow()->resize(760, std::max(580, adresy->SubWindow()->height()));
            // Moves to the first address before the page of persons is turned up, since that page
            // depends on the current address.
            l->taAdresy->First();
            adresy->TabSet1()->setCurrentIndex(TfmLAdresy::kZalozkaOsoby);
            ok = ShotSave(&frame, out + QStringLiteral("/address-book.png"));
            // The pictures take the whole frame, so a register left open could show up in the next
            // one.
            adresy->CloseForm();
        } else {
            ok = false;
        }
        ZobrazLRozvrh();
        auto *rozvrh =
            qobject_cast<TfmLRozvrh *>(host.OpenForms().empty() ? nullptr : host.OpenForms().back());
        if (rozvrh) {
            rozvrh->SubWindow()->move(0, 0);
            rozvrh->SubWindow()->resize(780, std::max(520, rozvrh->SubWindow()->height()));
            l->taRozvrh->Locate(QStringLiteral("Ucet"), QStringLiteral("311001"));
            rozvrh->FDBGrid1()->resizeColumnsToContents();
            // ShotSave stands on the left of && so that it runs even when ok is already false; the
            // other way round, one failure would skip the later pictures.
            ok = ShotSave(&frame, out + QStringLiteral("/chart-of-accounts.png")) && ok;
            TfmLPreuctovani *dialog = CreateForm<TfmLPreuctovani>();
            dialog->edZUctu()->setText(QStringLiteral("311"));
            dialog->edNaUcet()->setText(QStringLiteral("311001"));
            // Called once both account fields are filled, so that it works with the final pair,
            // 311 to 311001.
            dialog->UpdateOK();
            // Shown without a modal loop, so control comes straight back and the picture can be
            // taken; the dialog is then deleted by hand.
            dialog->show();
            ok = ShotSave(dialog, out + QStringLiteral("/reposting-dialog.png")) && ok;
            delete dialog;
            rozvrh->CloseForm();
        } else {
            ok = false;
        }
        ZobrazLMeny();
        auto *meny = qobject_cast<TfmLMeny *>(host.OpenForms().empty() ? nullptr : host.OpenForms().back());
        if (meny) {
            meny->SubWindow()->move(0, 0);
            meny->SubWindow()->resize(640, std::max(420, meny->SubWindow()->height()));
            ok = ShotSave(&frame, out + QStringLiteral("/currencies.png")) && ok;
            meny->CloseForm();
        } else {
            ok = false;
        }
        // Objects released with deleteLater wait for a DeferredDelete event, which processEvents
        // alone doesn't deliver outside a running event loop. They are flushed here while the
        // host, frame and data module still exist; the rounds repeat because handling one event
        // can post others.
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // Must come before the local host goes out of scope, or the program would keep a pointer
        // to a destroyed object.
        SetFormsHost(previousHost);
    }
    return ok;
}
