// The receivables and payables window over a sample firm with double entry (the list with a
// cancelled, a settled and an invoice row, the VAT tab of the detail) and over a household (its
// own layout of planned income and expenses); the protocol of the settlement of payment
// differences over a few receivables and payables of the firm.

#include "ShotUnit.h"

#include "accounting/DmC.h"
#include "agendas/FormCPZ.h"
#include "forms/FormShowRTF.h"
#include "forms/FormsHost.h"
#include "forms/RecordList.h"
#include "forms/SmallDialogs.h"
#include "lib/AskValue.h"
#include "lib/FDBGrid.h"
#include "lib/FSpin.h"
#include "lib/FTable.h"
#include "platform/db/TTable.h"
#include "platform/sql/TQuery.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/MessageService.h"
#include "registers/RecordCheckSteps.h"
#include "system/Firmy.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTreeWidget>

#include <cstdio>

namespace {

// Makes one picture of the window from start to end; the caller runs it twice. The rows are the
// same for both kinds of organisation, so the two pictures differ by the firm's type and not by
// the data. It builds its own firm and takes down its own workspace and connection, so one run
// leaves nothing open for the next.
bool SaveReceivables(const QString &out, void (*makeGlobalFolders)(const QString &root), bool domacnost,
                     const char *picture) {
    TShotFirm sample(makeGlobalFolders);
    // The type H makes the firm a household. These fields are set before MakeUnit, since the unit
    // and its folder are made from them.
    if (domacnost) {
        sample.Firma().Oznaceni = QStringLiteral("Rodina Nováková");
        sample.Firma().Nazev = QStringLiteral("Rodina Nováková");
        sample.Firma().Adresar = QStringLiteral("novakovi");
        sample.Firma().TypOrganizace = QStringLiteral("H");
    }
    const QString unit = sample.MakeUnit();
    const QString s = sample.S(), cs = ShotPrepareModuleC(unit);
    ShotRows(s, "LDOKLADY.DB", {"Rada", "Nazev", "Agenda", "PristiCislo", "Mena"},
             {{"FV", "Vydané faktury", "PZ", "0005", "CZK"}, {"PF", "Přijaté faktury", "PF", "0002", "CZK"}});
    ShotRows(s, "LDRUHY.DB", {"Druh", "Nazev", "SmerPlatby"},
             {{"TRZ", "Tržby za výrobky", "P"}, {"MAT", "Nákup materiálu", "V"}});
    // FV0001 is open and carries VAT, 10000 + 2100 = 12100. FV0002 is settled, with 2400 in both
    // Celkem and Uhrazeno. FV0003 has T in Stornovano, and PF0001 is a payable with V in
    // SmerPlatby. The columns and values are matched by position, so an unused value still needs
    // its empty string.
    ShotRows(cs, "CPZ.DB",
             {"DoklSRada",    "DoklSCislo",  "DokladS",    "Agenda",   "TypDokladu",    "SmerPlatby",
              "KdyVystaveno", "KdyUcPripad", "DatumSpl",   "Druh",     "Text",          "Firma",
              "FirmaNazev",   "FirmaMisto",  "VarSym",     "Celkem",   "CelkemVlastni", "Uhrazeno",
              "UhrazVlastni", "Mena",        "Stornovano", "UcetMD",   "UcetD",         "ZpusobUctovani",
              "Uctovano",     "DatumDPH",    "TypDPH",     "ZaklDPHz", "DPHz"},
             {{"FV",        "0001",     "FV0001",      "PZ",    "F",         "P",      "4.3.2024", "4.3.2024",
               "18.3.2024", "TRZ",      "Stůl dubový", "NOVAK", "Jan Novák", "Brno",   "2024001",  "12100",
               "12100",     "0",        "0",           "CZK",   "",          "311100", "601100",   "A",
               "A",         "4.3.2024", "U",           "10000", "2100"},
              {"FV",
               "0002",
               "FV0002",
               "PZ",
               "F",
               "P",
               "7.3.2024",
               "7.3.2024",
               "21.3.2024",
               "TRZ",
               "Oprava židlí",
               "NOVAK",
               "Jan Novák",
               "Brno",
               "2024002",
               "2400",
               "2400",
               "2400",
               "2400",
               "CZK",
               "",
               "311100",
               "601100",
               "A",
               "A",
               "",
               "",
               "",
               ""},
              {"FV",        "0003", "FV0003", "PZ",    "F",         "P",      "9.3.2024", "9.3.2024",
               "23.3.2024", "TRZ",  "Police", "NOVAK", "Jan Novák", "Brno",   "2024003",  "1860",
               "1860",      "0",    "0",      "CZK",   "T",         "311100", "601100",   "N",
               "N",         "",     "",       "",      ""},
              {"PF",
               "0001",
               "PF0001",
               "PF",
               "F",
               "V",
               "12.3.2024",
               "12.3.2024",
               "26.3.2024",
               "MAT",
               "Dubová prkna",
               "PILA",
               "Pila Javor",
               "Jihlava",
               "77001",
               "3180",
               "3180",
               "0",
               "0",
               "CZK",
               "",
               "501100",
               "321100",
               "A",
               "A",
               "",
               "",
               "",
               ""}});
    bool ok = sample.Open();
    if (!ok)
        return false;
    TdmC *c = ShotConnectModuleC(unit, picture);
    if (!c)
        return false;
    // Without master fields the table is not limited to the documents of one master record, so the
    // window can list all the series.
    c->taPZ->SetMasterFields(QString());

    QMainWindow frame;
    // The workspace is prepared before the form is created, so that the form opens inside it as a
    // subwindow.
    ShotWorkspace(frame, QSize(980, 640));
    {
        auto *window = CreateForm<TfmCPZ>();
        if (QWidget *sub = window->parentWidget(); sub && qobject_cast<QMdiSubWindow *>(sub)) {
            sub->move(8, 8);
            sub->resize(960, 620);
        }
        window->SetViewMode(5);
        // The node is chosen before First, because the choice can change which rows the table
        // lists and where its cursor stands.
        window->twNavig()->setCurrentItem(window->NodeAt(0));
        c->taPZ->First();
        // Index 0 is the VAT tab of the detail. It is set after the cursor has moved, so it shows
        // the record that is pictured.
        window->TabSetDPHCizi()->setCurrentIndex(0);
        // The grid takes the focus back from the tabs, so that its current row is drawn as the
        // active one.
        window->FDBGrid1()->setFocus();
        ok = ShotSave(&frame, out + u'/' + QLatin1String(picture)) && ok;
        // The window is closed and its events are run while the frame and the module are still
        // there. Only then are the workspace and the connection given up.
        window->CloseForm();
        QApplication::processEvents();
    }
    FormsHost().SetWorkspace(nullptr);
    c->Disconnect();
    return ok;
}

// The series list as the program shows it.
class TShotSeznamRad : public TSeznamZaznamuProvider {
public:
    // The "::" is needed: without it the name would mean this method and not the program's
    // function. The tables are copied into a list of the base type TDataSet, which the function
    // expects; only the pointers are copied, and the tables stay with the caller. The chosen row
    // comes back in values.
    bool ShowRecordList(const QString &caption, const QString &sql, const QVariantList &params,
                        const std::vector<TTable *> &tables, QVariantList &values) override {
        return ::ShowRecordList(caption, sql, params, QList<TDataSet *>(tables.begin(), tables.end()), false,
                                values);
    }
};

// Runs the real settlement of differences without a user. The rows and accounts are prepared,
// handlers for dialogs and message boxes answer what the run asks, and the picture is made inside
// the dialog handler when the protocol opens. The function therefore ends with true only if that
// moment came and the picture was saved.
bool SaveDifferencesProtocol(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    const char *picture = "payment-differences-protocol.png";
    TShotFirm sample(makeGlobalFolders);
    const QString unit = sample.MakeUnit();
    const QString s = sample.S(), cs = ShotPrepareModuleC(unit);
    ShotRows(s, "LDOKLADY.DB", {"Rada", "Nazev", "Agenda", "PristiCislo", "Mena"},
             {{"FV", "Vydané faktury", "PZ", "0010", "CZK"},
              {"FP", "Přijaté faktury", "PZ", "0010", "CZK"},
              {"ID", "Interní doklady", "ID", "0001", "CZK"}});
    // Each six-digit account used for posting has its three-digit parent here, such as 548100
    // under 548. The accounts named in the settings and in the documents below must be among them.
    ShotRows(s, "LROZVRH.DB", {"Ucet", "Nazev"},
             {{"311", "Odběratelé"},
              {"311100", "Odběratelé"},
              {"321", "Dodavatelé"},
              {"321100", "Dodavatelé"},
              {"501", "Spotřeba materiálu"},
              {"501100", "Spotřeba materiálu"},
              {"548", "Ostatní provozní náklady"},
              {"548100", "Haléřové vyrovnání - náklady"},
              {"563", "Kurzové ztráty"},
              {"563100", "Kurzové ztráty"},
              {"601", "Tržby za vlastní výrobky"},
              {"601100", "Tržby za vlastní výrobky"},
              {"648", "Ostatní provozní výnosy"},
              {"648100", "Haléřové vyrovnání - výnosy"},
              {"663", "Kurzové zisky"},
              {"663100", "Kurzové zisky"}});
    // The rate is 25 for 1 euro, which fits the euro invoice below: 400 x 25 = 10000 in
    // CelkemVlastni.
    ShotRows(s, "LMENY.DB", {"Mena", "Nazev", "Kurz", "Mnozstvi"}, {{"EUR", "Euro", "25", "1"}});
    {
        TTable settings;
        ShotEditSettings(settings, s);
        // Each pair names a settings field and the account put into it: first the cost and revenue
        // accounts for small underpayments and overpayments, then those for exchange differences.
        // FieldByName looks the field up by this text, so the names must match the table.
        for (const auto &[pole, ucet] :
             {std::pair{"UcetNedoplatkuNaklady", "548100"}, std::pair{"UcetNedoplatkuVynosy", "648100"},
              std::pair{"UcetKurzRozNaklady", "563100"}, std::pair{"UcetKurzRozVynosy", "663100"}})
            settings.FieldByName(QLatin1String(pole))->SetAsString(QString::fromUtf8(ucet));
        settings.Post();
    }
    // The rows differ in what is left. FP0001 is overpaid by 0.3, FP0002 is unpaid, FV0001 is
    // short by 0.4, FV0002 by 1.5 and FV0004 by 0.2, the last without UcetMD. FV0003 is paid in
    // full in euros, 400 of 400, but in the firm's currency 10000 - 9912.3 = 87.7 is missing,
    // which is an exchange difference.
    ShotRows(cs, "CPZ.DB",
             {"DoklSRada", "DoklSCislo", "DokladS", "Agenda", "TypDokladu", "SmerPlatby", "KdyVystaveno",
              "KdyUcPripad", "DatumPoslUhrady", "Text", "Firma", "Celkem", "CelkemVlastni", "Uhrazeno",
              "UhrazVlastni", "Mena", "UcetMD", "UcetD"},
             {{"FP", "0001", "FP0001", "PZ", "F", "V", "2.3.2024", "2.3.2024", "12.3.2024", "Dubová prkna",
               "PILA", "3180", "3180", "3180.3", "3180.3", "CZK", "501100", "321100"},
              {"FP", "0002", "FP0002", "PZ", "F", "V", "5.3.2024", "5.3.2024", "", "Lak", "PILA", "850",
               "850", "0", "0", "CZK", "501100", "321100"},
              {"FV", "0001", "FV0001", "PZ", "F", "P", "4.3.2024", "4.3.2024", "18.3.2024", "Stůl dubový",
               "NOVAK", "12100", "12100", "12099.6", "12099.6", "CZK", "311100", "601100"},
              {"FV", "0002", "FV0002", "PZ", "F", "P", "7.3.2024", "7.3.2024", "20.3.2024", "Oprava židlí",
               "NOVAK", "2400", "2400", "2398.5", "2398.5", "CZK", "311100", "601100"},
              {"FV", "0003", "FV0003", "PZ", "F", "P", "9.3.2024", "9.3.2024", "25.3.2024", "Police do Vídně",
               "HOLZ", "400", "10000", "400", "9912.3", "EUR", "311100", "601100"},
              {"FV", "0004", "FV0004", "PZ", "F", "P", "11.3.2024", "11.3.2024", "", "Skříň", "", "5600",
               "5600", "5599.8", "5599.8", "CZK", "", "601100"}});
    if (!sample.Open())
        return false;
    TdmC *c = ShotConnectModuleC(unit, picture);
    if (!c)
        return false;
    c->taPZ->SetMasterFields(QString());
    // The list of series is asked for through this provider, so it is registered before the run.
    // The registry takes ownership, and the call with nullptr at the end removes it.
    RegisterSeznamZaznamuProvider(std::make_unique<TShotSeznamRad>());

    QMainWindow frame;
    // The area belongs to the frame and is destroyed with it, which is why the host is given
    // nullptr before the return.
    auto *area = new QMdiArea(&frame);
    frame.setCentralWidget(area);
    frame.resize(980, 640);
    frame.show();
    FormsHost().SetWorkspace(area);
    // The dialog handler sets this when it saves the protocol. If the run ends earlier, it stays
    // false and the failure is printed below.
    bool ok = false;
    {
        auto *window = CreateForm<TfmCPZ>();
        // The dialogs of the run answered as a user would: series ID, the limit 1, the protocol
        // pictured where it opens.
        const DialogService::Handler dialogs = DialogService::setHandler([&](QWidget &dialog) {
            // The limit 1 lies between the seeded differences: 0.2, 0.3 and 0.4 are within it,
            // while the 1.5 of FV0002 is above it.
            if (auto *ask = qobject_cast<TfmAskInteger *>(&dialog)) {
                ask->seNumber()->SetValue(1);
                return int(mrOk);
            }
            if (auto *list = qobject_cast<TfmRecordList *>(&dialog)) {
                // The loop stops with the cursor on the series ID and confirms, so the current row
                // is the choice. If the list has no such series the dialog is cancelled and no
                // other series is taken by mistake.
                for (list->Q()->First(); !list->Q()->Eof(); list->Q()->Next())
                    if (list->Q()->Fields()[0]->AsString() == u"ID")
                        return int(mrOk);
                return int(mrCancel);
            }
            // The protocol is shown without waiting for a user, saved, and then confirmed by the
            // common answer at the end of the handler.
            if (qobject_cast<TfmShowRTF *>(&dialog)) {
                dialog.resize(940, 340);
                dialog.show();
                dialog.activateWindow();
                ok = ShotSave(&dialog, out + u'/' + QLatin1String(picture));
            }
            return int(mrOk);
        });
        // Message boxes are answered with Yes, so that a question cannot halt the run.
        const MessageService::Handler boxes =
            MessageService::setHandler([](const MessageRequest &) { return int(IDYES); });
        // The dialogs and boxes open during this call. Both handlers are put back right after it,
        // because the one for dialogs refers to locals of this function and must not outlive them.
        window->ZuctujRozdilyPlateb();
        MessageService::setHandler(boxes);
        DialogService::setHandler(dialogs);
        window->CloseForm();
        QApplication::processEvents();
    }
    if (!ok)
        std::printf("FAILED %s: the protocol was not shown\n", picture);
    RegisterSeznamZaznamuProvider(nullptr);
    FormsHost().SetWorkspace(nullptr);
    c->Disconnect();
    return ok;
}

} // namespace

// The new call stands on the left of "&& ok", so all three pictures are tried even after a
// failure, and one failure is enough for the result false.
bool SaveReceivablesWindows(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    bool ok = SaveReceivables(out, makeGlobalFolders, false, "receivables-payables.png");
    ok = SaveReceivables(out, makeGlobalFolders, true, "receivables-payables-household.png") && ok;
    ok = SaveDifferencesProtocol(out, makeGlobalFolders) && ok;
    return ok;
}
