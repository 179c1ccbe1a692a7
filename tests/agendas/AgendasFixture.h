#pragma once
// The agendas over the double-entry journal fixture: journal rows written by the engine and the
// bytes of a table file, to see that a refused change wrote nothing.

#include "forms/FormAbs.h"
#include "forms/FormsHost.h"
#include "tests/accounting/JournalFixture.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>

#include <vector>

class AgendasTest : public JournalTest {
protected:
    // Closes every open window. A window takes its posting page with it, so the list is copied
    // before the windows close.
    static void ZavriOkna() {
        std::vector<QPointer<TfmAbs>> forms;
        for (TfmAbs *form : FormsHost().OpenForms())
            forms.emplace_back(form);
        for (const QPointer<TfmAbs> &form : forms)
            if (form)
                form->CloseForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A row of a document line, written by the engine as a posting page writes it.
    void RadekDeniku(const char *rada, const char *cislo, int klic, int poradi, double castka,
                     const char *md = "311100", const char *d = "604100", QDate datum = QDate(2024, 3, 15),
                     const char *agenda = "P") {
        TPodvojnyRadekUctovani r;
        r.StaraRada = r.DoklRada = QString::fromUtf8(rada);
        r.StareCislo = r.DoklCislo = QString::fromUtf8(cislo);
        r.StaryKlic = r.Klic = klic;
        r.Doklad = r.DoklRada + r.DoklCislo;
        r.KdyUcPripad = TDateTime::fromDate(datum);
        r.Agenda = QString::fromUtf8(agenda);
        r.Text = QStringLiteral("Řádek %1").arg(poradi);
        r.Celkem = castka;
        r.UcetMD = QString::fromUtf8(md);
        r.UcetD = QString::fromUtf8(d);
        r.VsechnyRadky = false;
        r.Poradi = poradi;
        ASSERT_TRUE(c->Zauctuj(r));
    }
    // The bytes of a table file of the unit ("/CDATA/S", "/LDATA/S").
    QByteArray Soubor(const QString &sub, const char *file) {
        QFile f(unit + sub + u'/' + QString::fromUtf8(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};
