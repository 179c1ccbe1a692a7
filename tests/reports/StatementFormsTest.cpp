// The shipped statement forms: a definition per statement of the catalogue in the folder of its
// year, whose query reads the statement's printed rows, over one shared template; a statement
// computed on the unit and previewed through the report run shows its new values.

#include "ReportRunFixture.h"
#include "StatementFixture.h"

#include "lib/IniFiles.h"
#include "lib/LibReportFunctions.h"
#include "platform/report/ReportGenerator.h"
#include "platform/report/ReportTemplateFile.h"
#include "platform/sql/TQuery.h"
#include "reports/ReportFiles.h"
#include "reports/ReportFunctionsSystem.h"
#include "reports/ReportGroup.h"
#include "reports/ReportRec.h"
#include "reports/ShippedReports.h"

#include <QtCore/QFileInfo>

namespace {

class StatementFormsTest : public StatementTest {
protected:
    void SetUp() override {
        StatementTest::SetUp();
        if (HasFatalFailure())
            return;
        // The template prints the unit and the period through the program's report functions.
        RegisterSystemReportFunctions();
        RegisterLibReportFunctions();
        FillReportGroups();
    }
    // The shipped definition of the statement in the group's folder; null when there is none.
    TReportRec *Definice(const QString &kod) {
        const QString folder =
            m_katalog->GetRok(kod) == 2001 ? QStringLiteral("VykazyDoRoku2001") : QStringLiteral("Vykazy");
        const TReportGroup *group = ReportGroups()->FindGroup(folder);
        if (!group)
            return nullptr;
        for (const auto &rec : group->Definitions())
            if (rec->GetNazev() == m_katalog->GetNazev(kod))
                return rec.get();
        return nullptr;
    }
    // The definition's source query, opened on the unit.
    std::unique_ptr<TQuery> Zdroj(const TReportRec &rec) {
        TExIniFile ini(rec.FileName());
        const QString zdroj = ini.ReadString(QStringLiteral("Data"), QStringLiteral("Zdroj"), QString());
        auto q = std::make_unique<TQuery>();
        q->setObjectName(zdroj);
        q->SetDatabaseName(ini.ReadString(QStringLiteral("Data"), QStringLiteral("Database"), QString()));
        q->SQL().SetText(ReadRawSection(rec.FileName(), zdroj));
        q->Open();
        return q;
    }
    static QStringList Radky(TQuery &q) {
        QStringList rows;
        for (q.First(); !q.Eof(); q.Next())
            rows << q.FieldByName(QStringLiteral("VykazId"))->AsString() + u' ' +
                        q.FieldByName(QStringLiteral("Spec"))->AsString() +
                        q.FieldByName(QStringLiteral("Radek"))->AsString();
        return rows;
    }
    void Tisk(const char *kod, int radek, const char *spec, const char *oznaceni, const char *text,
              const QString &vzorec, double minula) {
        Radek(kod, radek, spec, vzorec, std::nullopt, minula, text);
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        t.SetTableName(QStringLiteral("LALGORIT.DB"));
        t.Open();
        ASSERT_TRUE(t.FindKey(
            {QString::fromLatin1(kod), radek, *spec ? QVariant(QString::fromLatin1(spec)) : QVariant()}));
        t.Edit();
        t.FieldByName(QStringLiteral("Tisk"))->SetAsBoolean(true);
        t.FieldByName(QStringLiteral("Oznaceni"))->SetAsString(QString::fromUtf8(oznaceni));
        t.Post();
    }
};

TEST_F(StatementFormsTest, EveryStatementHasAFormThatReadsItsPrintedRows) {
    Tisk("RP", 2, "", "A.", "Pohledávky", QString(), 0);
    Tisk("RP2", 2, "", "A.", "Pohledávky", QString(), 0);
    Tisk("RP2", 1, "B", "B.", "Pasiva", QString(), 0);
    Radek("RP2", 1, "A", QString()); // not printed
    Tisk("RP2", 1, "", "", "Aktiva", QString(), 0);
    QStringList templates;
    for (int rok : {2002, 2001}) {
        for (const QString &kod : m_katalog->GetKodyRoku(rok)) {
            SCOPED_TRACE(kod.toStdString());
            const TReportRec *rec = Definice(kod);
            ASSERT_TRUE(rec);
            EXPECT_EQ(rec->Code(), QStringLiteral("SS"));
            EXPECT_EQ(rec->ReportType(), 3);
            EXPECT_FALSE(ReadRawSection(rec->FileName(), QStringLiteral("Popis")).isEmpty());
            std::unique_ptr<TQuery> q = Zdroj(*rec);
            EXPECT_EQ(q->objectName(), QStringLiteral("quVykaz"));
            const QStringList radky = Radky(*q);
            if (kod == u"RP2")
                EXPECT_EQ(radky, (QStringList{"RP2 1", "RP2 B1", "RP2 2"})) << "printed rows in key order";
            else if (kod == u"RP")
                EXPECT_EQ(radky, QStringList{"RP 2"});
            else
                EXPECT_EQ(radky, QStringList());
            templates << QFileInfo(rec->TemplatePath()).canonicalFilePath();
        }
    }
    templates.removeDuplicates();
    ASSERT_EQ(templates.size(), 1) << "one template for all";
    const TReportTemplateLoad load = LoadReportTemplate(templates.front());
    ASSERT_EQ(load.status, TReportTemplateStatus::Loaded) << load.message.toStdString();
    EXPECT_EQ(load.report->DataSet, QStringLiteral("quVykaz"));
    EXPECT_TRUE(ShippedTemplates().contains(QStringLiteral("Ucetnictvi/Vykazy/Predlohy/Vykaz.qr2")));
}

TEST_F(StatementFormsTest, AComputedStatementIsLaidOutWithItsNewValues) {
    Ucet("311", "A", 12499);
    Ucet("312", "A", 600);
    Tisk("RP2", 1, "", "A.", "Pohledávky celkem", QStringLiteral("U311 + U312"), 12000);
    Tisk("RP2", 2, "", "A.I.", "Odběratelé", QStringLiteral("U311"), 11000);
    Radek("RP2", 3, "", QStringLiteral("U312"), std::nullopt, std::nullopt, "netištěný");
    ASSERT_TRUE(Vypocti("RP2", false)) << zprava.toStdString();

    TReportRec *rec = Definice(QStringLiteral("RP2"));
    ASSERT_TRUE(rec);
    auto captured = std::make_unique<TCapturedPreviews>();
    TCapturedPreviews *previews = captured.get();
    SetReportPreviewInterface(std::move(captured));
    RunReport(*rec, {0, QString(), 1, QStringLiteral("1.1.2024"), QStringLiteral("31.12.2024"), 0});
    std::shared_ptr<TReportPreviewPages> shown = previews->shown.empty() ? nullptr : previews->shown.back();
    SetReportPreviewInterface(nullptr);
    ASSERT_TRUE(shown) << "the run made no preview";
    EXPECT_FALSE(TReportRun::Of(*rec));
    ASSERT_EQ(shown->PageCount(), 1);
    // The thousands are parted by a no-break space.
    const QStringList texts =
        shown->Pages().front().Texts().replaceInStrings(QChar(0xA0), QStringLiteral(" "));
    const QStringList radky{"A.",   "Pohledávky celkem", "1", "13 099,00", "12 000,00",
                            "A.I.", "Odběratelé",        "2", "12 499,00", "11 000,00"};
    const qsizetype detail = texts.indexOf(QStringLiteral("A."));
    ASSERT_GE(detail, 0) << texts.join(u'|').toStdString();
    EXPECT_EQ(texts.mid(detail, radky.size()), radky) << "the printed rows in key order with the new values";
    for (const char *text : {"Výkaz RP2", "Označení", "Minulá hodnota"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(texts.contains(QStringLiteral("netištěný")));
}

} // namespace
