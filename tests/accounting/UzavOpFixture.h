#pragma once
// Closing operations over module C of a single-entry unit: the series UO (next number 0001) and
// UO2 of agenda "UO", the user's rights on closing operations, and the table linked to a series
// as the window's tree links it. The window itself stands in by its class name when a test opens
// it; the discrepancy dialog is ignored unless a test answers otherwise.

#include "DmCFixture.h"

#include "forms/FormAbs.h"
#include "forms/FormsHost.h"
#include "lib/AskValue.h"
#include "platform/db/TDataSource.h"
#include "system/RightsCatalogue.h"
#include "system/Users.h"

// The closing-operations window as the rules look for it.
class TfmCUzavOp : public TfmAbs {
    Q_OBJECT
};

class UzavOpTest : public DmCTest {
protected:
    void SetUp() override {
        DmCTest::SetUp();
        if (HasFatalFailure())
            return;
        typ = QStringLiteral("J");
        l->NactiTextyVarianty();
        Prava(true);
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
             {"Rada", "Agenda", "PristiCislo", "Mena"},
             {{"UO", "UO", "0001", "CZK"}, {"UO2", "UO", "0001", "CZK"}});
        l->taDoklRady->Refresh();
        rady.SetDatabaseName(l->taDoklRady->DatabaseName());
        rady.SetTableName(l->taDoklRady->TableName());
        rady.Open();
        dsRady.SetDataSet(&rady);
        m_lists.answer = mrIgnore;
        c->taUzavOp->Open();
        Rada("UO");
    }
    void TearDown() override {
        if (c && c->taUzavOp->State() != dsBrowse && c->taUzavOp->State() != dsInactive)
            c->taUzavOp->Cancel();
        if (c) {
            c->taUzavOp->SetMasterSource(nullptr);
            c->taUzavOp->SetMasterFields(QString());
        }
        for (TfmAbs *form : FormsHost().OpenForms())
            form->CloseForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DmCTest::TearDown();
    }

    // The user with (or without) every record right on closing operations.
    void Prava(bool ma) {
        for (qint32 right : {12, 13, 14, 15})
            SystemApp().BoUser().SetRight(kFirmaSpolecne, EntitaUzaverkoveOperace, ma, right);
    }
    // The series selected in the tree ("" for none: the table unlinked).
    void Rada(const char *rada) {
        if (!*rada) {
            c->taUzavOp->SetMasterSource(nullptr);
            c->taUzavOp->SetMasterFields(QString());
            return;
        }
        ASSERT_TRUE(rady.Locate(QStringLiteral("Rada"), QString::fromUtf8(rada)));
        c->taUzavOp->SetIndexName(QString());
        c->taUzavOp->SetMasterFields(QStringLiteral("Rada"));
        c->taUzavOp->SetMasterSource(&dsRady);
    }
    void Okno() { ASSERT_TRUE(CreateForm<TfmCUzavOp>()); }

    TField *U(const char *name) { return c->taUzavOp->FieldByName(QString::fromUtf8(name)); }
    // A new operation in the selected series: its date, type and amount as typed.
    void Nova(const char *datum, const char *typ, const char *castka) {
        c->taUzavOp->Append();
        U("KdyUcPripad")->SetText(QString::fromUtf8(datum));
        U("Text")->SetAsString(QStringLiteral("Odpis"));
        U("TypUzavOp")->SetText(QString::fromUtf8(typ));
        U("Castka")->SetText(QString::fromUtf8(castka));
    }
    QVariant Operace(const char *rada, const char *cislo, const char *pole) {
        return Hodnota(QStringLiteral("/CDATA/S"), "CUZAVOP.DB", QStringLiteral("DoklRada;DoklCislo"),
                       QVariantList{QString::fromUtf8(rada), QString::fromUtf8(cislo)}, pole);
    }
    // The lines of the last discrepancy dialog, without their codes.
    QStringList Nesrovnalosti() const {
        QStringList lines;
        if (!m_lists.shown.empty())
            for (const QString &line : m_lists.shown.back().lines)
                lines << line.mid(5);
        return lines;
    }

    TTable rady;
    TDataSource dsRady;
};
