#pragma once
// Module L connected to a unit made of the program's own empty tables, with the agendas, the
// settings row, a currency and a few series the tests need. The unit's kind is the fixture's
// typ (a firm with double entry unless a test changes it); the user has every right on the
// document series, posting kinds and currencies and may change the unit settings. Message boxes are scripted
// (m_boxes), the discrepancy lists recorded.

#include "forms/Nesrovnalosti.h"
#include "lib/FTable.h"
#include "platform/db/TSession.h"
#include "platform/ui/DialogService.h"
#include "registers/DmL.h"
#include "system/DmLsys.h"
#include "tests/support/FakeProviders.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WidgetApp.h"
#include "tests/system/SystemAppFixture.h"

#include <QtCore/QDir>
#include <QtWidgets/QDialog>
#include <QtWidgets/QListWidget>

// The texts of a check list without their codes.
inline QStringList Texts(const TCheckList &list) {
    QStringList texts;
    for (const TCheckLine &line : list)
        texts << line.Text.mid(5);
    return texts;
}

// Records the discrepancy lists shown and closes them with the answer (Cancel unless a test sets
// mrOk, which picks the first line, or mrIgnore).
class NesrovnalostiRecorder {
public:
    NesrovnalostiRecorder() {
        m_previous = DialogService::setHandler([this](QWidget &dialog) {
            QStringList lines;
            if (auto *list = dialog.findChild<QListWidget *>(QStringLiteral("lbMsgs")))
                for (int i = 0; i < list->count(); ++i)
                    lines << list->item(i)->text();
            shown.push_back({dialog.windowTitle(), lines});
            return answer;
        });
    }
    ~NesrovnalostiRecorder() { DialogService::setHandler(m_previous); }
    struct Shown {
        QString caption;
        QStringList lines;
    };
    std::vector<Shown> shown;
    int answer = int(QDialog::Rejected);

private:
    DialogService::Handler m_previous;
};

class DmLTest : public SystemAppTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(widgetApp());
        SystemAppTest::SetUp();
        g = InstallGlobalData();
        unit = Root(unitFolder);
        QDir().mkpath(unit + QStringLiteral("/LDATA/L"));
        QDir().mkpath(unit + QStringLiteral("/LDATA/S"));
        CreateLLTables(unit + QStringLiteral("/LDATA/L"));
        CreateLSTables(unit + QStringLiteral("/LDATA/S"));
        CreateMissingInstalledTables(TableLevel::LS, unit + QStringLiteral("/LDATA/S"));
        Rows(QStringLiteral("/LDATA/L"), QStringLiteral("LAGENDY.DB"), {"Agenda", "Nazev"},
             {{"P", "Pokladna"},
              {"B", "Bankovní výpisy"},
              {"PZ", "Pohledávky a závazky"},
              {"PF", "Přijaté faktury"},
              {"VF", "Vydané faktury"},
              {"UO", "Uzávěrkové operace"},
              {"ID", "Interní doklady"}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LMENY.DB"), {"Mena", "Nazev"},
             {{"CZK", "Koruna"}, {"EUR", "Euro"}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LFIRMA.DB"), {"Mena"}, {{"CZK"}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
             {"Rada", "Agenda", "PristiCislo", "Mena"},
             {{"FAV", "VF", "0099", "CZK"}, {"P", "P", "0001", "CZK"}, {"ID", "ID", "9", "CZK"}});
        PripojModulL();
    }
    // The open unit, the user with the rights, and module L connected to the unit.
    void PripojModulL() {
        // The open unit: its type is the fixture's typ, open while unitOpen.
        struct Unit : TFakeUnitData {
            DmLTest &t;
            explicit Unit(DmLTest &t) : t(t) {}
            bool IsFirmaOpen() override { return t.unitOpen; }
            QString CurrentFirmaTypOrganizace() override { return t.typ; }
            qint32 CurrentFirmaID() override { return t.firmaId; }
        };
        SystemApp().Providers().UnitData.Register(std::make_unique<Unit>(*this));
        RegisterNesrovnalosti();
        UserWithRights({7110});
        for (qint32 entita : {1100, 7130})
            for (qint32 right : {12, 13, 14, 15, 16, 17})
                SystemApp().BoUser().SetRight(kFirmaSpolecne, entita, true, right);
        SystemApp().BoUser().SetRight(kFirmaSpolecne, 7010, true, RightZmenit);
        SystemApp().DataModules().Install(TDataModuleKind::Lsys, std::make_unique<TdmLsys>());
        l = static_cast<TdmL *>(
            SystemApp().DataModules().Install(TDataModuleKind::L, std::make_unique<TdmL>()));
        QString msg;
        ASSERT_TRUE(g->OtevriDataFirmy(unit, unit, false, msg)) << msg.toStdString();
        l->NastavPotvrzovani(false, false);
        l->taDoklRady->SetConfirmUsrPost(false);
        l->FirmaChanged();
    }
    void TearDown() override {
        if (g)
            g->ZavriDataFirmy();
        SystemAppTest::TearDown();
    }

    // Appends rows to a table of the unit, text values by field name.
    void Rows(const QString &sub, const QString &file, std::initializer_list<const char *> fields,
              std::initializer_list<std::initializer_list<const char *>> rows) {
        TTable t;
        t.SetDatabaseName(unit + sub);
        t.SetTableName(file);
        t.Open();
        for (const auto &row : rows) {
            t.Append();
            auto value = row.begin();
            for (const char *field : fields)
                t.FieldByName(QString::fromUtf8(field))->SetAsString(QString::fromUtf8(*value++));
            t.Post();
        }
    }
    // Sets a field of the settings row as stored data (past the row's rules and rights), and
    // shows it in the module's table.
    void SetFirma(const char *field, const QVariant &value) {
        TTable t;
        t.SetDatabaseName(l->taFirma->DatabaseName());
        t.SetTableName(l->taFirma->TableName());
        t.Open();
        t.First();
        t.Edit();
        t.FieldByName(QString::fromUtf8(field))->SetAsVariant(value);
        t.Post();
        l->taFirma->Refresh();
    }
    QString PristiCislo(const QString &rada) {
        l->taDoklRady->Refresh();
        EXPECT_TRUE(l->taDoklRady->Locate(QStringLiteral("Rada"), rada));
        return l->taDoklRady->FieldByName(QStringLiteral("PristiCislo"))->AsString();
    }
    TField *Rada(const char *name) { return l->taDoklRady->FieldByName(QString::fromUtf8(name)); }

    QString typ = QStringLiteral("P");
    bool unitOpen = true;
    qint32 firmaId = 0; // the open unit's entry in the register of units
    // No discrepancy list ever waits for a user here.
    NesrovnalostiRecorder m_lists;
    // The unit's folder below the root (a fixture that opens it as a registered unit sets
    // "DATA/<Adresar>" before SetUp).
    QString unitFolder = QStringLiteral("unit");
    QString unit;
    TdmG *g = nullptr;
    TdmL *l = nullptr;
};
