#pragma once
// Module C connected beside module L to a unit made of the program's own empty tables, with
// the where-used searches of module C registered. Rows go into the unit's tables by file name.

#include "accounting/CodeUsageC.h"
#include "accounting/DmC.h"
#include "system/AccessRights.h"
#include "tests/registers/DmLFixture.h"

#include "system/CreateTables.h"
#include "system/GenUtils.h"

#include <QtCore/QDate>

class DmCTest : public DmLTest {
protected:
    void SetUp() override {
        DmLTest::SetUp();
        if (HasFatalFailure())
            return;
        QDir().mkpath(unit + QStringLiteral("/CDATA/S"));
        CreateCSTables(unit + QStringLiteral("/CDATA/S"));
        RegisterPouzitiKoduProvider(std::make_unique<TPouzitiKoduC>());
        c = static_cast<TdmC *>(
            SystemApp().DataModules().Install(TDataModuleKind::C, std::make_unique<TdmC>()));
        Pripoj();
        // The cash desk's rights in every unit, and a series chosen in the cash window's navigator.
        for (qint32 right : {12, 13, 14, 15, 16, 17})
            SystemApp().BoUser().SetRight(kFirmaSpolecne, 1010, true, right);
        SystemApp().BoUser().SetRight(kFirmaSpolecne, EntitaSpravceFirem, true, RightAccessForAll);
        c->taPokladna->SetMasterFields(QStringLiteral("DoklRada"));
    }
    void Pripoj() {
        QString msg;
        ASSERT_TRUE(c->Connect(unit, unit, false, msg)) << msg.toStdString();
        c->NastavPotvrzovani(false, false);
    }
    // Rows of a table of module C, text values by field name.
    void RowsC(const QString &file, std::initializer_list<const char *> fields,
               std::initializer_list<std::initializer_list<const char *>> rows) {
        Rows(QStringLiteral("/CDATA/S"), file, fields, rows);
        for (TTable *table : {static_cast<TTable *>(c->taPokladna), static_cast<TTable *>(c->taBanka),
                              static_cast<TTable *>(c->taBankaP), static_cast<TTable *>(c->taPZ),
                              static_cast<TTable *>(c->taPrevPrik), static_cast<TTable *>(c->taDenik),
                              static_cast<TTable *>(c->taPokladnaSD)})
            if (table->Active())
                table->Refresh();
    }

    // A journal row of series ID written straight into the table: kind, date, debit and credit
    // account, amount; the keys are numbered from 1.
    void JournalRow(const char *druh, QDate datum, const char *md, const char *d, double celkem) {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QStringLiteral("CDENIK.DB"));
        t.Open();
        t.Append();
        t.FieldByName(QStringLiteral("DoklRada"))->SetAsString(QStringLiteral("ID"));
        t.FieldByName(QStringLiteral("Klic"))->SetAsInteger(++m_journalKey);
        t.FieldByName(QStringLiteral("Druh"))->SetAsString(QString::fromLatin1(druh));
        t.FieldByName(QStringLiteral("KdyUcPripad"))->SetAsDateTime(TDateTime::fromDate(datum));
        t.FieldByName(QStringLiteral("UcetMD"))->SetAsString(QString::fromLatin1(md));
        t.FieldByName(QStringLiteral("UcetD"))->SetAsString(QString::fromLatin1(d));
        t.FieldByName(QStringLiteral("Celkem"))->SetAsFloat(celkem);
        t.Post();
    }

    // A stored value of a row of a table of the unit.
    QVariant Hodnota(const QString &sub, const char *file, const QString &keyFields, const QVariant &key,
                     const char *field) {
        TTable t;
        t.SetDatabaseName(unit + sub);
        t.SetTableName(QString::fromUtf8(file));
        t.Open();
        if (!t.Locate(keyFields, key))
            return QStringLiteral("<none>");
        return t.FieldByName(QString::fromUtf8(field))->AsVariant();
    }

    TdmC *c = nullptr;
    int m_journalKey = 0;
};
