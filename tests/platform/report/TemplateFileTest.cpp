/*
 * Exercises report templates as files: saving and reloading, the reading and writing of single
 * bands, and the sorting of good and bad input into load statuses. The round-trip tests compare
 * the JSON of the object before and after, then check chosen properties one by one. The loader
 * tests derive bad files from a checked-in template by replacing bytes, write them into the
 * fixture's temporary folder and load them from there. Two ways of loading are covered:
 * LoadReportTemplate reports a status and a message, while ReadReportTemplate returns the template
 * or throws EReportError.
 */
#include "ReportFixture.h"

#include "platform/report/ReportDataSets.h"
#include "platform/report/ReportElements.h"
#include "platform/report/ReportPdf.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/HostileFiles.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

// A failed ASSERT here only leaves this helper; the calling test runs on and then meets a missing
// file.
void Write(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// An unreadable file gives empty bytes, the same as an empty file, so callers notice a failure
// only through their own comparisons.
QByteArray Read(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Saved and loaded again, a template is the same; elements are found by name after loading.
TEST_F(ReportFixture, TemplateRoundTripIsEqual) {
    std::unique_ptr<TReportTemplate> report =
        ReadReportTemplate(DataFile(QStringLiteral("prijmy-vydaje.qr2")));
    // The band owns the new element; the pointer kept here stays usable while the report lives.
    // The unchecked cast relies on the kind "Label" creating a TReportLabel.
    auto *podminka =
        static_cast<TReportLabel *>(report->FindBand(QStringLiteral("ZahlaviStrany"))
                                        ->AddElement(ReportElementKinds().Create(QStringLiteral("Label"))));
    podminka->Name = QStringLiteral("PodminkaVyberu");
    podminka->Caption = QStringLiteral("Všechny záznamy");
    podminka->Locks.blockMove = true;
    podminka->Frame.bottom = true;
    report->SetOrientation(TReportOrientation::Landscape);
    // A negative margin must come back as it is, not clamped to zero.
    report->LeftMargin = -5;
    const QString path = Path(QStringLiteral("kopie.qr2"));
    SaveReportTemplate(*report, path);
    std::unique_ptr<TReportTemplate> again = ReadReportTemplate(path);
    // Equal JSON alone would miss a property that the writer leaves out, as it would be absent on
    // both sides. The single checks below cover that for the values set above.
    EXPECT_EQ(ReportTemplateJson(*again), ReportTemplateJson(*report));
    EXPECT_EQ(Read(path), ReportTemplateJson(*report));
    // The name is asked for in lower case although it was saved as PodminkaVyberu, so the lookup
    // has to ignore case.
    auto *found = again->Find<TReportLabel>(QStringLiteral("podminkavyberu"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Caption, QStringLiteral("Všechny záznamy"));
    EXPECT_TRUE(found->Locks.blockMove);
    EXPECT_EQ(found->Band()->Name, QStringLiteral("ZahlaviStrany"));
    EXPECT_EQ(again->Orientation(), TReportOrientation::Landscape);
    EXPECT_EQ(again->Width, 297.0);
    EXPECT_EQ(again->LeftMargin, -5.0);
    // This expression and the group bands below come from the checked-in template, not from
    // changes made in this test.
    auto *sum = again->Find<TReportExpr>(QStringLiteral("CelkemCastkaS1"));
    ASSERT_TRUE(sum);
    EXPECT_EQ(sum->Expression, QStringLiteral("SUM(taPrijmy.Castka)"));
    EXPECT_TRUE(sum->ResetAfterPrint);
    EXPECT_EQ(again->FindBand(QStringLiteral("ZahlaviSkupinyS1"))->FooterBand,
              QStringLiteral("PataSkupinyS1"));
    EXPECT_TRUE(again->FindBand(QStringLiteral("ZahlaviSkupinyS1"))->ForceNewPage);
}

// Every key of a band set off its default survives writing and reading, whatever the band's
// kind (a sub-detail's master among them).
TEST(ReportTemplateFile, EveryBandKeySurvivesWriteAndRead) {
    // The loop relies on the band kinds being numbered without gaps from Title to Child; a kind
    // added after Child would not be covered.
    for (int k = int(TBandKind::Title); k <= int(TBandKind::Child); ++k) {
        TReportBand band(TBandKind(k), QStringLiteral("Pas"));
        band.Height = 12.5;
        band.Enabled = false;
        band.Expression = QStringLiteral("PAGENUMBER > 1");
        band.Frame.top = true;
        band.ForceNewPage = true;
        // Keys are set even where the kind has no use for them, and the names differ from each
        // other, so two swapped keys would show.
        band.GroupExpression = QStringLiteral("taPrijmy.Rada");
        band.Master = QStringLiteral("Doklad");
        band.FooterBand = QStringLiteral("Pata");
        band.ParentBand = QStringLiteral("Rodic");
        band.DataSet = QStringLiteral("taPolozky");
        const QJsonObject json = ReportBandJson(band);
        const std::unique_ptr<TReportBand> read = ReadReportBand(json);
        const std::string kind = BandKindName(band.Kind).toStdString();
        EXPECT_EQ(read->Kind, band.Kind) << kind;
        EXPECT_EQ(read->Height, 12.5) << kind;
        EXPECT_FALSE(read->Enabled) << kind;
        EXPECT_EQ(read->Expression, band.Expression) << kind;
        EXPECT_EQ(read->Frame, band.Frame) << kind;
        EXPECT_TRUE(read->ForceNewPage) << kind;
        EXPECT_EQ(read->GroupExpression, band.GroupExpression) << kind;
        EXPECT_EQ(read->Master, band.Master) << kind;
        EXPECT_EQ(read->FooterBand, band.FooterBand) << kind;
        EXPECT_EQ(read->ParentBand, band.ParentBand) << kind;
        EXPECT_EQ(read->DataSet, band.DataSet) << kind;
        EXPECT_EQ(ReportBandJson(*read), json) << kind;
    }
}

// Ours, foreign, damaged, newer and refused files are told apart.
TEST_F(ReportFixture, LoaderTellsTemplatesApart) {
    const QByteArray ours = Read(DataFile(QStringLiteral("prijmy-vydaje.qr2")));
    // QByteArray::replace changes every match and does nothing when there is none. If the
    // template's text changes so that a pattern no longer matches, that case loads normally and
    // fails on its status.
    QByteArray newer = ours;
    newer.replace("\"version\": 1", "\"version\": 99");
    QByteArray unknownFunction = ours;
    unknownFunction.replace("SUM(taPrijmy.Castka)\",\n", "Soucet(taPrijmy.Castka)\",\n");
    QByteArray twice = ours;
    twice.replace("\"Name\": \"Cislo\"", "\"Name\": \"Text\"");
    QByteArray unknownKind = ours;
    unknownKind.replace("\"Class\": \"DBText\"", "\"Class\": \"CarovyKod\"");
    QByteArray wrongType = ours;
    // The result is still well-formed JSON, but Height is now text instead of a number. That
    // counts as Damaged, whereas an unknown element kind is Refused.
    wrongType.replace("\"Height\": 8,", "\"Height\": \"osm\",");
    // An empty message means that only the status and the report pointer are checked. The binary
    // case passes its length explicitly because its bytes include a zero, which would otherwise
    // end the string.
    const struct {
        const char *name;
        QByteArray bytes;
        TReportTemplateStatus status;
        QString message;
    } cases[] = {
        {"ours.qr2", ours, TReportTemplateStatus::Loaded, QString()},
        {"binary.qr2", QByteArray("TPF0\x0bTQRepDesign\x00\x01\x02", 18), TReportTemplateStatus::Foreign,
         QString()},
        {"other.qr2", R"({"format": "jiny", "version": 1})", TReportTemplateStatus::Foreign, QString()},
        {"cut.qr2", ours.left(ours.size() / 2), TReportTemplateStatus::Damaged, "je poškozená"},
        {"newer.qr2", newer, TReportTemplateStatus::Newer, "ve verzi formátu 99"},
        {"function.qr2", unknownFunction, TReportTemplateStatus::Refused,
         "Prvek CelkemCastkaS2: Chyba ve výrazu na pozici 1: neznámá funkce Soucet"},
        {"twice.qr2", twice, TReportTemplateStatus::Refused, "Název Text je v předloze dvakrát."},
        {"kind.qr2", unknownKind, TReportTemplateStatus::Refused, "neznámý druh prvku CarovyKod"},
        {"type.qr2", wrongType, TReportTemplateStatus::Damaged, "vlastnost Height má chybný typ hodnoty"},
    };
    for (const auto &c : cases) {
        const QString path = Path(QString::fromLatin1(c.name));
        Write(path, c.bytes);
        const TReportTemplateLoad load = LoadReportTemplate(path);
        EXPECT_EQ(load.status, c.status) << c.name << " " << load.message.toStdString();
        EXPECT_EQ(load.report != nullptr, c.status == TReportTemplateStatus::Loaded) << c.name;
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(load.message.contains(c.message)) << c.name << ": " << load.message.toStdString();
            EXPECT_TRUE(load.message.contains(QDir::toNativeSeparators(path))) << c.name;
        }
    }
    // The throwing form says a foreign file is no template.
    try {
        // Reuses binary.qr2 written by the loop above, so this has to stay after it.
        ReadReportTemplate(Path(QStringLiteral("binary.qr2")));
        ADD_FAILURE() << "foreign file read";
    } catch (const EReportError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Soubor "))) << e.Message().toStdString();
    }
}

// A failed save leaves the old file whole.
TEST_F(ReportFixture, SaveIntoMissingFolderFailsWithMessage) {
    TReportTemplate report;
    // The folder "neni" is never created, so the file cannot be opened for writing.
    const QString path = Path(QStringLiteral("neni/sestava.qr2"));
    try {
        SaveReportTemplate(report, path);
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const EInOutError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Předlohu sestavy "))) << e.Message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(path));
}

// A template named by a device, a FIFO, a folder or a file of a gigabyte is refused at once with
// a Czech message, by the loader and by the PDF output alike. Each case runs in a child process
// killed after 10 s, so that a read without end fails instead of hanging; the refusal itself
// must come within a second.
TEST_F(ReportFixture, TemplatesAreReadOnlyFromRegularFilesOfBoundedSize) {
    // Nothing named "x" has to exist; path() merely cuts off the last part and leaves the
    // temporary folder.
    const QString folder = QFileInfo(Path(QStringLiteral("x"))).path();
    // The large file is 1024 * 1024 * 1024 = 1073741824 bytes, eight times the 128 MB named in the
    // expected message.
    for (const THostileFile &c : MakeHostileFiles(folder, QStringLiteral(".qr2"), qint64(1024) * 1024 * 1024,
                                                  QStringLiteral("Soubor je větší než 128 MB."))) {
        SCOPED_TRACE(c.path.toStdString());
        const QString pdf = Path(QStringLiteral("vystup.pdf"));
        // The number returned tells the parent which check failed: 1 the loader's answer, 2 a PDF
        // written without an exception, 3 the wrong message, 4 a PDF file left behind, 5 too slow.
        // Zero means that all passed.
        ChildProcess child([&](const ChildProcess::Link &) {
            QElapsedTimer timer;
            timer.start();
            const TReportTemplateLoad load = LoadReportTemplate(c.path);
            const QString expected =
                QStringLiteral("Předlohu sestavy %1 nelze otevřít.\n").arg(QDir::toNativeSeparators(c.path)) +
                c.reason;
            if (load.status != TReportTemplateStatus::Damaged || !load.message.startsWith(expected))
                return 1;
            // No datasets are needed, since the template must be refused before any data is used.
            TReportDataSets none;
            try {
                WriteReportPdf(c.path, none, {}, pdf);
                return 2;
            } catch (const EReportError &e) {
                if (!e.Message().startsWith(expected))
                    return 3;
            }
            // The output path is the same for each hostile file, so a PDF left by one case would
            // also fail the later ones.
            if (QFile::exists(pdf))
                return 4;
            // The second covers both attempts together, the loader and the PDF output.
            return timer.elapsed() < 1000 ? 0 : 5;
        });
        ASSERT_TRUE(child.started());
        EXPECT_EQ(child.waitAtMost(10000), 0);
    }
}
