#pragma once
// Data routines of the report types run over a fixture unit: the report run's main window and
// data sources (ReportRunFixture.h), the routines registered as the program registers them, the
// progress windows (the account states' recalculation among them) answered as shown windows would
// run, with an optional Storno once a progress bar reaches a step.

#include "forms/Progress.h"
#include "lib/AskValue.h"
#include "platform/db/TDataSource.h"
#include "platform/report/ReportPdf.h"
#include "platform/sql/TQuery.h"
#include "reportdata/ReportDataFrame.h"
#include "reportdata/ReportDataSetup.h"
#include "reports/ReportGroup.h"
#include "reports/ReportPreparation.h"
#include "reports/ReportTypes.h"
#include "system/Firmy.h"
#include "tests/reports/ReportRunFixture.h"
#include "tests/support/TestTables.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QtEndian>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

using TPole = std::map<QString, QVariant>;

class ReportDataTest : public ReportRunTest {
protected:
    void SetUp() override {
        ReportRunTest::SetUp();
        if (HasFatalFailure())
            return;
        RegisterReportData();
        m_previous = DialogService::setHandler([this](QWidget &window) { return Modal(window); });
    }
    void TearDown() override {
        DialogService::setHandler(std::move(m_previous));
        ReportRunTest::TearDown();
    }

    int Modal(QWidget &window) {
        if (auto *progress = qobject_cast<TfmProgress *>(&window)) {
            // The recalculation of the account states runs as the window would, or is stopped
            // before it starts; it is not one of the row-by-row passes the tests count.
            if (progress->windowTitle() == QStringLiteral("Aktualizace stavu účtů")) {
                if (cancelStates)
                    progress->btStorno()->click();
                progress->RunLoop();
                return progress->ModalResult();
            }
            ++progressShown;
            if (stornoAt > 0 && progressShown == stornoWindow)
                QObject::connect(progress->ProgressBar1(), &QProgressBar::valueChanged, progress,
                                 [progress, this](int value) {
                                     if (value == stornoAt)
                                         progress->btStorno()->click();
                                 });
            progress->RunLoop();
            return progress->ModalResult();
        }
        if (auto *list = window.findChild<QListWidget *>(QStringLiteral("lbMsgs"))) {
            for (int i = 0; i < list->count(); ++i) {
                volby << list->item(i)->text();
                if (!volba.isEmpty() && list->item(i)->text().startsWith(volba + QStringLiteral(" - ")))
                    list->setCurrentRow(i);
            }
            return volba.isEmpty() ? int(QDialog::Rejected) : int(mrOk);
        }
        ADD_FAILURE() << "unexpected modal window " << window.objectName().toStdString();
        return 0;
    }

    // Rows of a table of the unit (below the unit's folder), typed values by field name.
    void Zapis(const QString &sub, const char *file, std::initializer_list<TPole> rows) {
        AppendTestRows(unit + sub, QString::fromLatin1(file), rows);
    }
    void ZapisC(const char *file, std::initializer_list<TPole> rows) {
        Zapis(QStringLiteral("/CDATA/S"), file, rows);
        for (TTable *table : {static_cast<TTable *>(c->taDenik), static_cast<TTable *>(c->taUzavOp)})
            if (table->Active())
                table->Refresh();
    }
    void ZapisL(const char *file, std::initializer_list<TPole> rows) {
        Zapis(QStringLiteral("/LDATA/S"), file, rows);
        for (TTable *table : {static_cast<TTable *>(l->taSloupce), static_cast<TTable *>(l->taDruhy),
                              static_cast<TTable *>(l->taRozvrh), static_cast<TTable *>(l->taAdresy),
                              static_cast<TTable *>(l->taFirmaUct), static_cast<TTable *>(l->taTridy)})
            if (table->Active())
                table->Refresh();
    }
    static QVariant D(int month, int day) { return QDate(2024, month, day); }
    // The fields of both, those of b winning.
    static TPole Spoj(TPole a, const TPole &b) {
        a.insert(b.begin(), b.end());
        return a;
    }
    // An account of the chart: its synthetic and analytic part, name and type.
    static TPole Ucet(const char *cislo, const char *nazev, const char *typ) {
        const QString u = QString::fromLatin1(cislo);
        return TPole{{"Ucet", u}, {"SU", u.left(3)}, {"AU", u.mid(3)}, {"Nazev", nazev}, {"TypUctu", typ}};
    }
    // A journal row of the cash desk's series P, document "P" and the number, on a day of March.
    static TPole RadekDeniku(int klic, const char *cislo, int den, const char *smer, const char *druh,
                             const char *sloupec, double celkem) {
        return TPole{{"DoklRada", "P"},
                     {"DoklCislo", cislo},
                     {"Klic", klic},
                     {"Doklad", QStringLiteral("P") + QLatin1String(cislo)},
                     {"Agenda", "P"},
                     {"SmerPlatby", smer},
                     {"KdyUcPripad", D(3, den)},
                     {"Druh", druh},
                     {"Sloupec", sloupec},
                     {"Celkem", celkem}};
    }

    // Runs the routine as the run of a definition of that source calls it; the run stays open
    // (EndRun in TearDown or by the test).
    bool Spust(TReportProc routine, const QString &zdroj, TDateTime od = TDateTime(0.0),
               TDateTime doDne = TDateTime(0.0)) {
        run.EndRun();
        run.BeginRun();
        run.SourceName = zdroj;
        info = TrppInfo();
        info.Report = &run;
        info.DatumOd = od;
        info.DatumDo = doDne;
        info.Selection = QStringLiteral("Všechny záznamy");
        return routine(info);
    }

    // The work tables of the run's folder: per file name its committed writes (the header's
    // change counter, bumped once by each commit) and its rows, as the files say.
    struct TZapisy {
        quint32 commity = 0, radky = 0;
    };
    static std::map<QString, TZapisy> PracovniTabulky() {
        std::map<QString, TZapisy> tabulky;
        const QDir slozka(GetWrkDir());
        for (const QString &nazev : slozka.entryList({QStringLiteral("*.DB")}, QDir::Files)) {
            QFile f(slozka.filePath(nazev));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QByteArray h = f.read(0x78);
            const auto le32 = [&h](int i) { return qFromLittleEndian<quint32>(h.constData() + i); };
            if (h.size() == 0x78)
                tabulky[nazev] = {le32(0x74), le32(0x06)};
        }
        return tabulky;
    }

    // Each routine writes each of its work tables of some rows in one commit: no more commits
    // than an empty work table made the same way has, and one.
    void OcekavejJedenCommit(const std::vector<std::pair<TReportProc, const char *>> &sestavy) {
        const QString prazdna = TempTablePath();
        VytvorTabulku(prazdna, {QStringLiteral("Kod CHARACTER (6)")});
        const quint32 zalozeni = PracovniTabulky().at(QFileInfo(prazdna).fileName()).commity;
        for (const auto &[routine, zdroj] : sestavy) {
            const auto pred = PracovniTabulky();
            ASSERT_TRUE(Spust(routine, QLatin1String(zdroj))) << zdroj;
            int psane = 0;
            for (const auto &[nazev, zapisy] : PracovniTabulky()) {
                if (pred.count(nazev) || zapisy.radky < 3)
                    continue;
                ++psane;
                EXPECT_LE(zapisy.commity, zalozeni + 1)
                    << zdroj << " " << nazev.toStdString() << ": " << zapisy.radky << " rows";
            }
            EXPECT_GT(psane, 0) << zdroj;
        }
    }

    // The rows of the dataset, the fields joined by "|" (floats in their shortest form).
    static QStringList Radky(TDataSet *d, const QStringList &fields) {
        QStringList rows;
        if (!d)
            return rows;
        for (d->First(); !d->Eof(); d->Next()) {
            QStringList values;
            for (const QString &f : fields) {
                const TField *field = d->FieldByName(f);
                values << (field->DataType() == ftFloat && !field->IsNull()
                               ? QString::number(field->AsFloat())
                               : field->AsString());
            }
            rows << values.join(u'|');
        }
        return rows;
    }

    // Per master row: its fields, then the detail's rows for it.
    static QStringList MasterDetail(TDataSet *master, const QStringList &mf, TDataSet *detail,
                                    const QStringList &df) {
        QStringList out;
        for (master->First(); !master->Eof(); master->Next()) {
            QStringList values;
            for (const QString &f : mf)
                values << master->FieldByName(f)->AsString();
            out << values.join(u'|') + QStringLiteral(": ") + Radky(detail, df).join(QStringLiteral("; "));
        }
        return out;
    }

    // The shipped definition of that name in the report group: the copy listed for the open unit
    // where the household's and the firms' copies share the name.
    TReportRec &Shipped(const char *skupina, const char *nazev) {
        const TReportGroup *group = ReportGroups()->FindGroup(QLatin1String(skupina));
        TReportRec *found = nullptr;
        if (group)
            for (const auto &rec : group->Definitions())
                if (rec->GetNazev() == QString::fromUtf8(nazev) && (!found || rec->IsListed()))
                    found = rec.get();
        if (!found)
            throw std::runtime_error(std::string("no shipped definition ") + nazev);
        return *found;
    }

    // Spust with the fields of the run's record that the test sets before the routine is called.
    bool SpustS(TReportProc routine, const QString &zdroj, const std::function<void(TrppInfo &)> &nastav) {
        run.EndRun();
        run.BeginRun();
        run.SourceName = zdroj;
        info = TrppInfo();
        info.Report = &run;
        info.Selection = QStringLiteral("Všechny záznamy");
        nastav(info);
        return routine(info);
    }
    // The text of the last preview's pages as pdftotext reads their PDF.
    QString PdfText() {
        const QString pdf = Root(QStringLiteral("nahled.pdf"));
        SaveReportPdf(m_previews->shown.back()->Pages(), QStringLiteral("Náhled"), pdf);
        QProcess process;
        process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(process.waitForFinished(60000));
        return QString::fromUtf8(process.readAllStandardOutput()).replace(QChar(0xA0), u' ');
    }
    // The last preview's pages hold every text of the first list and none of the second.
    void OcekavejTexty(const std::vector<const char *> &texty, const std::vector<const char *> &chybi) {
        const QString text = PdfText();
        for (const char *t : texty)
            EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
        for (const char *t : chybi)
            EXPECT_FALSE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
    }

    TReportRec definice;
    TReportRun run{definice};
    TrppInfo info;
    int stornoAt = 0;     // the step at which Storno is pressed (0: never)
    int stornoWindow = 1; // in the n-th progress window of the test
    int progressShown = 0;
    bool cancelStates = false;
    QString volba;     // the code chosen in a pick list (empty: Storno)
    QStringList volby; // the lines the pick lists offered

private:
    DialogService::Handler m_previous;
};
