// The report designer window: a report built through its commands and read back by the engine,
// the element buttons of the system's printables and their factory, their property dialogs and
// locks, the maintainer's commands, the close question and the design runs through the engine's
// designer seam.

#include "ReportsFixture.h"

#include "platform/report/BarcodeElement.h"
#include "platform/report/ReportDataSets.h"
#include "platform/report/ReportElements.h"
#include "platform/report/ReportGenerator.h"
#include "platform/report/ReportTemplateFile.h"
#include "platform/report/RoundRectElement.h"
#include "platform/report/designer/ReportDesignerStyles.h"
#include "platform/report/designer/ReportExpressionBuilder.h"
#include "platform/report/view/ReportView.h"
#include "reports/PrintablePropertyForms.h"
#include "reports/QRDesignPrintables.h"
#include "reports/ReportDesignerForm.h"
#include "reports/ReportFunctionsSystem.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/EanDecode.h"
#include "tests/support/TestTables.h"

#include "ui_BarcodePropertyForm.h"
#include "ui_DBBarcodePropertyForm.h"
#include "ui_ReportDesignerForm.h"
#include "ui_RoundRectExPropertyForm.h"

#include <QtGui/QUndoStack>
#include <QtTest/QTest>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QRadioButton>

#include <csignal>
#include <sys/resource.h>

namespace {

// Three goods with their EAN codes.
const char *const ZboziEan[] = {"5901234123457", "4006381333931", "9780306406157"};

class ReportDesignerTest : public ReportsTest {
protected:
    void SetUp() override {
        ReportsTest::SetUp();
        if (HasFatalFailure())
            return;
        RegisterSystemReportFunctions();
        const QString zbozi = Root(QStringLiteral("ZBOZI.DB"));
        MakeTestTable(zbozi, {{"Cislo", ftInteger, 0}, {"Nazev", ftString, 30}, {"EAN", ftString, 13}},
                      QStringLiteral("Cislo"));
        m_zbozi = OpenTable(zbozi, QStringLiteral("taZbozi"));
        for (int i = 0; i < 3; ++i) {
            m_zbozi->Append();
            m_zbozi->FieldByName(QStringLiteral("Cislo"))->SetAsInteger(i + 1);
            m_zbozi->FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("Zboží %1").arg(i + 1));
            m_zbozi->FieldByName(QStringLiteral("EAN"))->SetAsString(QString::fromLatin1(ZboziEan[i]));
            m_zbozi->Post();
        }
        m_zbozi->First();
        m_zbozi->FieldByName(QStringLiteral("EAN"))->SetDisplayLabel(QStringLiteral("Kód EAN"));
        const QString sklad = Root(QStringLiteral("SKLAD.DB"));
        MakeTestTable(sklad,
                      {{"Cislo", ftInteger, 0},
                       {"NAZEV", ftString, 30},
                       {"KodZbozi", ftString, 13},
                       {"Skryte", ftString, 5}},
                      QStringLiteral("Cislo"));
        m_sklad = OpenTable(sklad, QStringLiteral("taSklad"));
        m_sklad->FieldByName(QStringLiteral("KodZbozi"))->SetDisplayLabel(QStringLiteral("kód ean"));
        m_sklad->FieldByName(QStringLiteral("Skryte"))->SetVisible(false);
        m_data.Add(m_zbozi.get());
        m_data.Add(m_sklad.get());
    }
    void TearDown() override {
        for (const QPointer<TReportDesignerForm> &form : m_forms)
            if (form) {
                form->Designer()->UndoStack().clear();
                form->CloseForm();
            }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ReportsTest::TearDown();
    }

    static std::unique_ptr<TTable> OpenTable(const QString &path, const QString &name) {
        auto table = std::make_unique<TTable>();
        table->setObjectName(name);
        table->SetTableName(path);
        table->Open();
        return table;
    }

    // A shown designer window over a template saved to `file`, offering the datasets named.
    TReportDesignerForm *Form(std::unique_ptr<TReportTemplate> report, const QStringList &names,
                              bool maintainer = false) {
        auto *form = CreateForm<TReportDesignerForm>(nullptr, maintainer);
        form->resize(1100, 750);
        form->SetTemplate(std::move(report), File(), names, &m_data);
        form->show();
        m_forms << form;
        return form;
    }
    QString File() const { return Root(QStringLiteral("zbozi.qr2")); }
    // A template with a title and a detail band high enough for the printables.
    static std::unique_ptr<TReportTemplate> Bands(const QString &dataSet = QString()) {
        auto report = std::make_unique<TReportTemplate>();
        report->DataSet = dataSet;
        report->AddBand(TBandKind::Title, QStringLiteral("Titulek"))->Height = 25;
        report->AddBand(TBandKind::Detail, QStringLiteral("Detail"))->Height = 30;
        return report;
    }
    static QPointF In(TReportDesigner &d, const QString &band, double x, double y) {
        return d.BandSceneRect(band).topLeft() + QPointF(x, y);
    }
    static int Count(const TReportTemplate &report) {
        int count = 0;
        for (const auto &band : report.Bands())
            count += int(band->Elements().size());
        return count;
    }
    static double Px(double pixels) { return TReportDesigner::MmOf(pixels); }

    std::unique_ptr<TTable> m_zbozi;
    std::unique_ptr<TTable> m_sklad;
    TReportDataSets m_data;
    QList<QPointer<TReportDesignerForm>> m_forms;
};

} // namespace

// A report built through the window's commands and dialogs, saved, then loaded and laid out by
// the engine: every element at its place, the bar code decodes, the data-field code follows the
// records.
TEST_F(ReportDesignerTest, BuildsAReportThatTheEngineLaysOut) {
    TReportDesignerForm *form = Form(std::make_unique<TReportTemplate>(), {QStringLiteral("taZbozi")});
    TReportDesigner &d = *form->Designer();
    form->ui()->acPasTitulek->trigger();
    form->ui()->acPasDetail->trigger();
    ASSERT_TRUE(d.Template().FindBand(QStringLiteral("Title1")));
    ASSERT_TRUE(d.SetBandProperty(QStringLiteral("Title1"), QStringLiteral("Height"), 25));
    ASSERT_TRUE(d.SetBandProperty(QStringLiteral("Detail1"), QStringLiteral("Height"), 30));
    ASSERT_TRUE(d.SetReportProperty(QStringLiteral("DataSet"), QStringLiteral("taZbozi")));
    ASSERT_TRUE(d.PlaceElement(QStringLiteral("Label"), QStringLiteral("Title1"), QPointF(5, 2)));
    ASSERT_TRUE(
        d.SetElementProperty(QStringLiteral("Label1"), QStringLiteral("Caption"), QStringLiteral("Zboží")));
    auto *nazev = static_cast<TReportDBText *>(
        d.PlaceElement(QStringLiteral("DBText"), QStringLiteral("Detail1"), QPointF(5, 2)));
    ASSERT_TRUE(nazev);
    EXPECT_EQ(nazev->DataSet, QStringLiteral("taZbozi"));
    ASSERT_TRUE(d.SetElementProperty(QStringLiteral("DBText1"), QStringLiteral("DataField"),
                                     QStringLiteral("Nazev")));

    // The bar code of a text, its text through its dialog.
    QTest::mouseClick(form->ui()->BarcodeSpeedbutton, Qt::LeftButton);
    EXPECT_TRUE(form->ui()->BarcodeSpeedbutton->isChecked());
    const TReportElement *barCode = d.PlaceAt(In(d, QStringLiteral("Title1"), 300, 4));
    ASSERT_TRUE(barCode);
    EXPECT_EQ(barCode->ClassName(), QStringLiteral("TFqrBarCode"));
    EXPECT_DOUBLE_EQ(barCode->Width, Px(113));
    EXPECT_DOUBLE_EQ(barCode->Height, Px(79));
    EXPECT_FALSE(form->ui()->BarcodeSpeedbutton->isChecked());
    {
        DialogDriver driver([](QWidget &window) {
            auto *dialog = qobject_cast<TBarcodePropertyForm *>(&window);
            EXPECT_TRUE(dialog);
            if (!dialog)
                return int(QDialog::Rejected);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Barcode "));
            dialog->ui()->TextEdit->setText(QStringLiteral("5901234123457"));
            dialog->ui()->btOK->click();
            return dialog->result();
        });
        EXPECT_TRUE(d.EditElementProperties(QStringLiteral("BarCode1")));
    }

    // The bar code of a field: the only data source, its field through its dialog.
    QTest::mouseClick(form->ui()->DBBarcodeSpeedbutton, Qt::LeftButton);
    const auto *dbBarCode =
        static_cast<const TFqrDBBarCode *>(d.PlaceAt(In(d, QStringLiteral("Detail1"), 300, 4)));
    ASSERT_TRUE(dbBarCode);
    EXPECT_EQ(dbBarCode->DataSet, QStringLiteral("taZbozi"));
    EXPECT_DOUBLE_EQ(dbBarCode->Width, Px(113));
    EXPECT_DOUBLE_EQ(dbBarCode->Height, Px(79));
    {
        DialogDriver driver([](QWidget &window) {
            auto *dialog = qobject_cast<TDBBarcodePropertyForm *>(&window);
            EXPECT_TRUE(dialog);
            if (!dialog)
                return int(QDialog::Rejected);
            EXPECT_TRUE(dialog->ui()->DatasetCombobox->isHidden());
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Datafield taZbozi"));
            QStringList labels;
            for (int i = 0; i < dialog->ui()->DatafieldCombobox->count(); ++i)
                labels << dialog->ui()->DatafieldCombobox->itemText(i);
            EXPECT_EQ(labels, (QStringList{QStringLiteral("Cislo"), QStringLiteral("Kód EAN"),
                                           QStringLiteral("Nazev")}));
            dialog->ui()->DatafieldCombobox->setCurrentText(QStringLiteral("Kód EAN"));
            dialog->ui()->btOK->click();
            return dialog->result();
        });
        EXPECT_TRUE(d.EditElementProperties(QStringLiteral("DBBarCode1")));
    }
    EXPECT_EQ(d.Template().Find<TFqrDBBarCode>(QStringLiteral("DBBarCode1"))->DataField,
              QStringLiteral("EAN"));

    QTest::mouseClick(form->ui()->RoundRectExSpeedButton, Qt::LeftButton);
    const TReportElement *roundRect = d.PlaceAt(In(d, QStringLiteral("Detail1"), 500, 2));
    ASSERT_TRUE(roundRect);
    EXPECT_EQ(roundRect->ClassName(), QStringLiteral("TFqrRoundRectEx"));
    EXPECT_DOUBLE_EQ(roundRect->Width, Px(100));
    EXPECT_DOUBLE_EQ(roundRect->Height, Px(100));
    ASSERT_TRUE(form->SaveReport());
    EXPECT_FALSE(d.Modified());

    // The engine lays the saved file out.
    TReportGenerator generator(m_data);
    generator.LoadTemplate(File());
    TReportPageStore store;
    ASSERT_EQ(generator.Generate(store), 1);
    const TReportPage &page = store.Pages().front();
    const double left = generator.Template()->LeftMargin;
    const double top = generator.Template()->TopMargin;
    const auto at = [&](const QString &element, TReportPrimitive::Kind kind) {
        std::vector<const TReportPrimitive *> found;
        for (const TReportPrimitive &item : page.items)
            if (item.element == element && item.kind == kind)
                found.push_back(&item);
        return found;
    };
    const auto label = at(QStringLiteral("Label1"), TReportPrimitive::Kind::Text);
    ASSERT_EQ(label.size(), 1u);
    EXPECT_EQ(label[0]->Text(), QStringLiteral("Zboží"));
    EXPECT_NEAR(label[0]->rect.left(), left + 5, 1e-6);
    EXPECT_NEAR(label[0]->rect.top(), top + 2, 1e-6);
    const auto bars = at(QStringLiteral("BarCode1"), TReportPrimitive::Kind::Image);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_NEAR(bars[0]->rect.left(), left + Px(300), 1e-6);
    EXPECT_NEAR(bars[0]->rect.top(), top + Px(4), 1e-6);
    EXPECT_EQ(DecodeEan(bars[0]->image, 1).digits, QStringLiteral("5901234123457"));
    const auto names = at(QStringLiteral("DBText1"), TReportPrimitive::Kind::Text);
    const auto fieldBars = at(QStringLiteral("DBBarCode1"), TReportPrimitive::Kind::Image);
    ASSERT_EQ(names.size(), 3u);
    ASSERT_EQ(fieldBars.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const double bandTop = top + 25 + 30 * i;
        EXPECT_EQ(names[std::size_t(i)]->Text(), QStringLiteral("Zboží %1").arg(i + 1));
        EXPECT_NEAR(names[std::size_t(i)]->rect.top(), bandTop + 2, 1e-6);
        EXPECT_NEAR(fieldBars[std::size_t(i)]->rect.top(), bandTop + Px(4), 1e-6);
        EXPECT_EQ(DecodeEan(fieldBars[std::size_t(i)]->image, 1).digits, QString::fromLatin1(ZboziEan[i]));
    }
    bool shape = false;
    for (const TReportPrimitive &item : page.items)
        if (item.kind == TReportPrimitive::Kind::Path &&
            std::abs(item.rect.left() - (left + Px(500))) < 0.3 &&
            std::abs(item.rect.top() - (top + 25 + Px(2))) < 0.3 &&
            std::abs(item.rect.width() - Px(100)) < 0.6)
            shape = true;
    EXPECT_TRUE(shape) << "the rounded rectangle of the first record";
}

// Kind 101 without a data source: the message and nothing placed. Shift held on a button keeps
// placing, a plain click places one and raises the button.
TEST_F(ReportDesignerTest, ElementButtonsPlaceTheirKinds) {
    TReportDesignerForm *form = Form(Bands(), {});
    TReportDesigner &d = *form->Designer();
    EXPECT_EQ(form->ui()->RoundRectExSpeedButton->property("Tag").toInt(), 1052);
    EXPECT_EQ(form->ui()->BarcodeSpeedbutton->property("Tag").toInt(), 1054);
    EXPECT_EQ(form->ui()->DBBarcodeSpeedbutton->property("Tag").toInt(), 1054);
    EXPECT_EQ(form->ui()->RoundRectExSpeedButton->toolTip(), QStringLiteral("přidat zaoblený obdélník"));
    EXPECT_EQ(form->ui()->BarcodeSpeedbutton->toolTip(), QStringLiteral("add new barcode"));
    EXPECT_EQ(form->ui()->DBBarcodeSpeedbutton->toolTip(), QStringLiteral("add new barcode data field"));
    EXPECT_TRUE(form->ui()->BarcodeSpeedbutton->isVisible());
    EXPECT_TRUE(form->ui()->DBBarcodeSpeedbutton->isVisible());

    QTest::mouseClick(form->ui()->DBBarcodeSpeedbutton, Qt::LeftButton);
    {
        ScriptedResponder boxes({IDOK});
        EXPECT_FALSE(d.PlaceAt(In(d, QStringLiteral("Detail"), 10, 4)));
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("No Databases Available")});
    }
    EXPECT_EQ(Count(d.Template()), 0);
    EXPECT_EQ(d.UndoStack().count(), 0);

    QTest::mouseClick(form->ui()->RoundRectExSpeedButton, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(d.KeepPlacing());
    ASSERT_TRUE(d.PlaceAt(In(d, QStringLiteral("Detail"), 10, 4)));
    ASSERT_TRUE(d.PlaceAt(In(d, QStringLiteral("Detail"), 150, 4)));
    EXPECT_TRUE(form->ui()->RoundRectExSpeedButton->isChecked());
    EXPECT_TRUE(d.KeyDown(Qt::Key_Escape));
    EXPECT_FALSE(form->ui()->RoundRectExSpeedButton->isChecked());
    EXPECT_EQ(Count(d.Template()), 2);

    QTest::mouseClick(form->ui()->BarcodeSpeedbutton, Qt::LeftButton);
    EXPECT_FALSE(d.KeepPlacing());
    ASSERT_TRUE(d.PlaceAt(In(d, QStringLiteral("Titulek"), 10, 4)));
    EXPECT_FALSE(d.PlaceAt(In(d, QStringLiteral("Titulek"), 200, 4)));
    EXPECT_FALSE(form->ui()->BarcodeSpeedbutton->isChecked());
    EXPECT_EQ(Count(d.Template()), 3);
    // A second click on a pressed button ends placing.
    QTest::mouseClick(form->ui()->BarcodeSpeedbutton, Qt::LeftButton);
    QTest::mouseClick(form->ui()->BarcodeSpeedbutton, Qt::LeftButton);
    EXPECT_FALSE(d.Placing());
}

// The bar code's dialog opens on a double click; "..." opens the builder on its text with the
// system's functions; BlockChange makes the text and the field lists read-only, BlockEdit keeps
// the dialogs shut.
TEST_F(ReportDesignerTest, BarcodeDialogsBuilderAndLocks) {
    auto report = Bands(QStringLiteral("taZbozi"));
    auto barCode = std::make_unique<TFqrBarCode>();
    barCode->Name = QStringLiteral("Kod");
    barCode->Text = QStringLiteral("123");
    report->FindBand(QStringLiteral("Titulek"))->AddElement(std::move(barCode));
    auto dbBarCode = std::make_unique<TFqrDBBarCode>();
    dbBarCode->Name = QStringLiteral("KodZbozi");
    dbBarCode->DataSet = QStringLiteral("taZbozi");
    dbBarCode->DataField = QStringLiteral("EAN");
    dbBarCode->Left = 60;
    report->FindBand(QStringLiteral("Detail"))->AddElement(std::move(dbBarCode));
    TReportDesignerForm *form =
        Form(std::move(report), {QStringLiteral("taZbozi"), QStringLiteral("taSklad")});
    TReportDesigner &d = *form->Designer();

    QStringList shown;
    {
        DialogDriver driver([&](QWidget &window) {
            shown << QString::fromLatin1(window.metaObject()->className());
            if (auto *builder = qobject_cast<TReportExpressionBuilder *>(&window)) {
                EXPECT_EQ(builder->Text(), QStringLiteral("123"));
                builder->ChooseGroup(QStringLiteral("Funkce programu"));
                EXPECT_TRUE(builder->Items().contains(QStringLiteral("CastkaSlovy(<X>)")));
                builder->ChooseItem(QStringLiteral("CastkaSlovy(<X>)"));
                EXPECT_EQ(builder->HelpText(),
                          QStringLiteral("Převede číslo z rozsahu [1,999999] na vyjádření slovy"));
                // The text of a bar code is no expression: the builder does not check it.
                builder->SetText(QStringLiteral("8594001021011"));
                builder->accept();
                return builder->result();
            }
            auto *dialog = qobject_cast<TBarcodePropertyForm *>(&window);
            EXPECT_TRUE(dialog);
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->ui()->Button5->click();
            EXPECT_EQ(dialog->ui()->TextEdit->text(), QStringLiteral("8594001021011"));
            dialog->ui()->KeepAspectRatioCheckBox->setChecked(true);
            dialog->ui()->btOK->click();
            return dialog->result();
        });
        d.MouseDoubleClick(d.ElementSceneRect(QStringLiteral("Kod")).center());
    }
    EXPECT_EQ(shown, (QStringList{QStringLiteral("TBarcodePropertyForm"),
                                  QStringLiteral("TReportExpressionBuilder")}));
    const auto *kod = d.Template().Find<TFqrBarCode>(QStringLiteral("Kod"));
    EXPECT_EQ(kod->Text, QStringLiteral("8594001021011"));
    EXPECT_TRUE(kod->KeepAspectRatio);
    // One undo step gives the element back.
    d.UndoStack().undo();
    EXPECT_EQ(d.Template().Find<TFqrBarCode>(QStringLiteral("Kod"))->Text, QStringLiteral("123"));
    // A cancelled dialog changes nothing.
    {
        DialogDriver driver([](QWidget &window) {
            static_cast<TBarcodePropertyForm &>(window).ui()->TextEdit->setText(QStringLiteral("999"));
            return int(QDialog::Rejected);
        });
        EXPECT_FALSE(d.EditElementProperties(QStringLiteral("Kod")));
    }
    EXPECT_EQ(d.Template().Find<TFqrBarCode>(QStringLiteral("Kod"))->Text, QStringLiteral("123"));

    // BlockChange: the text, the builder and both lists are read-only.
    ASSERT_TRUE(d.SetElementProperty(QStringLiteral("Kod"), QStringLiteral("Locks.BlockChange"), true));
    ASSERT_TRUE(d.SetElementProperty(QStringLiteral("KodZbozi"), QStringLiteral("Locks.BlockChange"), true));
    {
        DialogDriver driver([](QWidget &window) {
            if (auto *text = qobject_cast<TBarcodePropertyForm *>(&window)) {
                EXPECT_FALSE(text->ui()->TextEdit->isEnabled());
                EXPECT_FALSE(text->ui()->Button5->isEnabled());
                EXPECT_TRUE(text->ui()->KeepAspectRatioCheckBox->isEnabled());
            } else if (auto *field = qobject_cast<TDBBarcodePropertyForm *>(&window)) {
                EXPECT_FALSE(field->ui()->DatasetCombobox->isHidden());
                EXPECT_FALSE(field->ui()->DatasetCombobox->isEnabled());
                EXPECT_FALSE(field->ui()->DatafieldCombobox->isEnabled());
            } else {
                ADD_FAILURE() << window.metaObject()->className();
            }
            return int(QDialog::Rejected);
        });
        d.EditElementProperties(QStringLiteral("Kod"));
        d.EditElementProperties(QStringLiteral("KodZbozi"));
    }
    // BlockEdit: no dialog at all (the driver would fail on one).
    ASSERT_TRUE(d.SetElementProperty(QStringLiteral("Kod"), QStringLiteral("Locks.BlockEdit"), true));
    {
        DialogDriver driver([](QWidget &window) {
            ADD_FAILURE() << "opened " << window.metaObject()->className();
            return int(QDialog::Rejected);
        });
        EXPECT_FALSE(d.EditElementProperties(QStringLiteral("Kod")));
        EXPECT_EQ(d.RefusalText(), QStringLiteral("Prvek Kod je uzamčen proti úpravám."));
    }
}

// Two data sources: the list with the element's own; another dataset keeps a field of the same
// name or label (letter case ignored), else the first; hidden fields are not offered; OK stores
// the dataset and the name of the field.
TEST_F(ReportDesignerTest, DataFieldDialogFollowsTheDataset) {
    auto report = Bands(QStringLiteral("taZbozi"));
    auto dbBarCode = std::make_unique<TFqrDBBarCode>();
    dbBarCode->Name = QStringLiteral("KodZbozi");
    dbBarCode->DataSet = QStringLiteral("taZbozi");
    dbBarCode->DataField = QStringLiteral("EAN");
    report->FindBand(QStringLiteral("Detail"))->AddElement(std::move(dbBarCode));
    TReportDesignerForm *form =
        Form(std::move(report), {QStringLiteral("taZbozi"), QStringLiteral("taSklad")});
    TReportDesigner &d = *form->Designer();
    const auto items = [](const QComboBox *box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    };
    {
        DialogDriver driver([&](QWidget &window) {
            auto &dialog = static_cast<TDBBarcodePropertyForm &>(window);
            QComboBox *dataSets = dialog.ui()->DatasetCombobox;
            QComboBox *fields = dialog.ui()->DatafieldCombobox;
            EXPECT_EQ(items(dataSets), (QStringList{QStringLiteral("taZbozi"), QStringLiteral("taSklad")}));
            EXPECT_EQ(dataSets->currentText(), QStringLiteral("taZbozi"));
            EXPECT_EQ(fields->currentText(), QStringLiteral("Kód EAN"));
            // By label, letter case ignored.
            dataSets->setCurrentText(QStringLiteral("taSklad"));
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Datafield taSklad"));
            EXPECT_EQ(items(fields), (QStringList{QStringLiteral("Cislo"), QStringLiteral("kód ean"),
                                                  QStringLiteral("NAZEV")}));
            EXPECT_EQ(fields->currentText(), QStringLiteral("kód ean"));
            // By name, letter case ignored.
            dataSets->setCurrentText(QStringLiteral("taZbozi"));
            fields->setCurrentText(QStringLiteral("Nazev"));
            dataSets->setCurrentText(QStringLiteral("taSklad"));
            EXPECT_EQ(fields->currentText(), QStringLiteral("NAZEV"));
            fields->setCurrentText(QStringLiteral("kód ean"));
            dialog.ui()->btOK->click();
            return dialog.result();
        });
        EXPECT_TRUE(d.EditElementProperties(QStringLiteral("KodZbozi")));
    }
    const auto *element = d.Template().Find<TFqrDBBarCode>(QStringLiteral("KodZbozi"));
    EXPECT_EQ(element->DataSet, QStringLiteral("taSklad"));
    EXPECT_EQ(element->DataField, QStringLiteral("KodZbozi"));
    // A field the new dataset does not have: the first.
    {
        DialogDriver driver([&](QWidget &window) {
            auto &dialog = static_cast<TDBBarcodePropertyForm &>(window);
            dialog.ui()->DatafieldCombobox->setCurrentText(QStringLiteral("Cislo"));
            dialog.ui()->DatasetCombobox->setCurrentText(QStringLiteral("taZbozi"));
            EXPECT_EQ(dialog.ui()->DatafieldCombobox->currentText(), QStringLiteral("Cislo"));
            return int(QDialog::Rejected);
        });
        EXPECT_FALSE(d.EditElementProperties(QStringLiteral("KodZbozi")));
    }
}

// The rounded rectangle's dialog: colours through the colour dialog, the Czech lists, the width
// (digits only, two at most, not below 1; a text that is no number leaves it), the outline; OK
// stores them all and the element keeps its size.
TEST_F(ReportDesignerTest, RoundRectangleDialogStoresItsProperties) {
    TReportDesignerForm *form = Form(Bands(), {});
    TReportDesigner &d = *form->Designer();
    ASSERT_TRUE(d.PlaceElement(QRDesignRoundRectExKind, QStringLiteral("Detail"), QPointF(2, 2)));
    ASSERT_TRUE(d.ResizeElement(QStringLiteral("RoundRectEx1"), QRectF(2, 2, 40, 12)));
    {
        DialogDriver driver([](QWidget &window) {
            if (auto *colors = qobject_cast<QColorDialog *>(&window)) {
                // The brush is asked first, the pen second.
                colors->setCurrentColor(colors->currentColor() == QColor(Qt::white) ? QColor(Qt::yellow)
                                                                                    : QColor(Qt::blue));
                return int(QDialog::Accepted);
            }
            auto *dialog = qobject_cast<TRoundRectExPropertyForm *>(&window);
            EXPECT_TRUE(dialog);
            if (!dialog)
                return int(QDialog::Rejected);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Zaoblený obdélník"));
            EXPECT_TRUE(dialog->ui()->rbCelyObrys->isChecked());
            EXPECT_EQ(dialog->ui()->BrushStyleComboBox->currentText(), QStringLiteral("Plný"));
            EXPECT_EQ(dialog->ui()->PenModeComboBox->currentText(), QStringLiteral("Barva pera"));
            dialog->ui()->BitBtn3->click();
            dialog->ui()->BitBtn4->click();
            EXPECT_EQ(dialog->BrushColor(), QColor(Qt::yellow));
            EXPECT_EQ(dialog->PenColor(), QColor(Qt::blue));
            QLineEdit *width = dialog->ui()->PenWidthSpinEdit;
            dialog->ui()->SpeedButton20->click();
            EXPECT_EQ(width->text(), QStringLiteral("1"));
            dialog->ui()->SpeedButton19->click();
            EXPECT_EQ(width->text(), QStringLiteral("2"));
            width->clear();
            QTest::keyClicks(width, QStringLiteral("x1y23"));
            EXPECT_EQ(width->text(), QStringLiteral("12"));
            dialog->ui()->BrushStyleComboBox->setCurrentText(QStringLiteral("Mřížka"));
            dialog->ui()->PenModeComboBox->setCurrentText(QStringLiteral("Pero xor podklad"));
            dialog->ui()->PenStyleComboBox->setCurrentText(QStringLiteral("Čárkovaná"));
            dialog->ui()->rbHorniCast->setChecked(true);
            dialog->ui()->btOK->click();
            return dialog->result();
        });
        EXPECT_TRUE(d.EditElementProperties(QStringLiteral("RoundRectEx1")));
    }
    const auto *shape = d.Template().Find<TFqrRoundRectEx>(QStringLiteral("RoundRectEx1"));
    EXPECT_EQ(shape->BrushColor, QColor(Qt::yellow));
    EXPECT_EQ(shape->BrushStyle, TFqrRoundRectEx::TBrushStyle::Cross);
    EXPECT_EQ(shape->PenColor, QColor(Qt::blue));
    EXPECT_EQ(shape->PenWidth, 12);
    EXPECT_EQ(shape->PenMode, TFqrRoundRectEx::TPenMode::Xor);
    EXPECT_EQ(shape->PenStyle, TFqrRoundRectEx::TPenStyle::Dash);
    EXPECT_EQ(shape->Style, TStyleRect::srTopLine);
    EXPECT_DOUBLE_EQ(shape->Width, 40);
    EXPECT_DOUBLE_EQ(shape->Height, 12);
    // A width that is no number leaves the width as it was.
    {
        DialogDriver driver([](QWidget &window) {
            auto &dialog = static_cast<TRoundRectExPropertyForm &>(window);
            EXPECT_TRUE(dialog.ui()->rbHorniCast->isChecked());
            dialog.ui()->PenWidthSpinEdit->setText(QStringLiteral("x"));
            dialog.ui()->rbSpodniCast->setChecked(true);
            dialog.ui()->btOK->click();
            return dialog.result();
        });
        EXPECT_TRUE(d.EditElementProperties(QStringLiteral("RoundRectEx1")));
    }
    shape = d.Template().Find<TFqrRoundRectEx>(QStringLiteral("RoundRectEx1"));
    EXPECT_EQ(shape->PenWidth, 12);
    EXPECT_EQ(shape->Style, TStyleRect::srBottomLine);
    EXPECT_EQ(BrushStyleCaptions().size(), 8);
    EXPECT_EQ(PenModeCaptions().size(), 16);
    EXPECT_EQ(PenStyleCaptions().size(), 7);
}

// The maintainer's commands are there only in maintainer mode. "Doplnit 'Sestava je prázdná'"
// without a dataset: the band and the centred label, no conditions; with one, the conditions
// on that band and on the detail and summary bands. One undo step.
TEST_F(ReportDesignerTest, EmptyReportBandForMaintainers) {
    TReportDesignerForm *user = Form(Bands(), {});
    EXPECT_FALSE(user->ui()->miESestavaJePrazdna->isVisible());
    EXPECT_FALSE(user->ui()->miNastavitCeskeFonty->isVisible());

    for (const QString &dataSet : {QString(), QStringLiteral("quData")}) {
        auto report = Bands(dataSet);
        report->AddBand(TBandKind::Summary, QStringLiteral("Souhrn"));
        report->AddBand(TBandKind::PageFooter, QStringLiteral("Paticka"));
        TReportDesignerForm *form = Form(std::move(report), {}, true);
        EXPECT_TRUE(form->ui()->miESestavaJePrazdna->isVisible());
        EXPECT_TRUE(form->ui()->miNastavitCeskeFonty->isVisible());
        TReportDesigner &d = *form->Designer();
        const QByteArray before = ReportTemplateJson(d.Template());
        form->ui()->miESestavaJePrazdna->trigger();
        EXPECT_EQ(d.UndoStack().count(), 1);
        const TReportTemplate &t = d.Template();
        const TReportBand *band = t.FindBand(QStringLiteral("ZahlaviSestavy"));
        ASSERT_TRUE(band);
        EXPECT_EQ(band->Kind, TBandKind::Title);
        EXPECT_TRUE(band->Frame.top);
        EXPECT_TRUE(band->Frame.bottom);
        const auto *label = t.Find<TReportLabel>(QStringLiteral("PrazdnaSestava"));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->Band(), band);
        EXPECT_EQ(label->Caption, QStringLiteral("sestava je prázdná"));
        EXPECT_TRUE(label->AutoSize);
        EXPECT_EQ(label->Font.size, 8.0);
        EXPECT_EQ(label->Font.name, TReportFont().name);
        EXPECT_FALSE(label->Font.bold || label->Font.italic || label->Font.underline ||
                     label->Font.strikeOut);
        EXPECT_DOUBLE_EQ(label->Top, Px(8));
        // Centred in whole pixels, the band as high as the label and twice its top.
        const int width = int(std::lround(TReportDesigner::PixelsOf(label->Width)));
        const int bandWidth = int(std::lround(TReportDesigner::PixelsOf(t.BandWidth())));
        EXPECT_GT(width, 40);
        EXPECT_DOUBLE_EQ(label->Left, Px((bandWidth - width) / 2));
        EXPECT_NEAR(band->Height, label->Height + Px(16), 1e-9);
        if (dataSet.isEmpty()) {
            for (const auto &other : t.Bands())
                EXPECT_TRUE(other->Expression.isEmpty()) << other->Name.toStdString();
        } else {
            EXPECT_EQ(band->Expression, QStringLiteral("IsEmpty('quData')"));
            EXPECT_EQ(t.FindBand(QStringLiteral("Detail"))->Expression,
                      QStringLiteral("IsNotEmpty('quData')"));
            EXPECT_EQ(t.FindBand(QStringLiteral("Souhrn"))->Expression,
                      QStringLiteral("IsNotEmpty('quData')"));
            EXPECT_TRUE(t.FindBand(QStringLiteral("Paticka"))->Expression.isEmpty());
            EXPECT_TRUE(t.FindBand(QStringLiteral("Titulek"))->Expression.isEmpty());
        }
        d.UndoStack().undo();
        EXPECT_EQ(ReportTemplateJson(d.Template()), before);
    }
}

// "Nastavit české fonty": all texts in 238 → said so and the window closes; two others → their
// count, Yes saves and closes, No stays with the change.
TEST_F(ReportDesignerTest, CzechCharsetForMaintainers) {
    const auto report = [](int labelCharset, int fieldCharset) {
        auto t = Bands();
        auto label = std::make_unique<TReportLabel>();
        label->Name = QStringLiteral("Nadpis");
        label->Font.charset = labelCharset;
        t->FindBand(QStringLiteral("Titulek"))->AddElement(std::move(label));
        auto field = std::make_unique<TReportDBText>();
        field->Name = QStringLiteral("Pole");
        field->Font.charset = fieldCharset;
        t->FindBand(QStringLiteral("Detail"))->AddElement(std::move(field));
        auto barCode = std::make_unique<TFqrBarCode>();
        barCode->Name = QStringLiteral("Kod");
        barCode->Font.charset = 0; // no text element: not counted
        t->FindBand(QStringLiteral("Detail"))->AddElement(std::move(barCode));
        return t;
    };
    {
        QPointer<TReportDesignerForm> form = Form(report(238, 238), {}, true);
        ScriptedResponder boxes({IDOK});
        form->ui()->miNastavitCeskeFonty->trigger();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Všechny prvky již mají nastavenu češtinu.")});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull());
    }
    const QString asked = QStringLiteral("Čeština byla nastavena, počet prvků: 2.\nChcete sestavu uložit?");
    {
        QPointer<TReportDesignerForm> form = Form(report(0, 1), {}, true);
        ScriptedResponder boxes({IDNO});
        form->ui()->miNastavitCeskeFonty->trigger();
        EXPECT_EQ(boxes.texts(), QStringList{asked});
        ASSERT_FALSE(form.isNull());
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(form->Designer()->Modified());
        EXPECT_EQ(form->Designer()->Template().FindElement(QStringLiteral("Nadpis"))->Font.charset, 238);
        EXPECT_EQ(form->Designer()->Template().FindElement(QStringLiteral("Pole"))->Font.charset, 238);
        EXPECT_EQ(form->Designer()->Template().FindElement(QStringLiteral("Kod"))->Font.charset, 0);
        EXPECT_FALSE(QFile::exists(File()));
    }
    {
        QPointer<TReportDesignerForm> form = Form(report(0, 1), {}, true);
        ScriptedResponder boxes({IDYES});
        form->ui()->miNastavitCeskeFonty->trigger();
        EXPECT_EQ(boxes.texts(), QStringList{asked});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull());
        const std::unique_ptr<TReportTemplate> saved = ReadReportTemplate(File());
        EXPECT_EQ(saved->FindElement(QStringLiteral("Nadpis"))->Font.charset, 238);
        EXPECT_EQ(saved->FindElement(QStringLiteral("Pole"))->Font.charset, 238);
    }
}

// Closing with changes asks: Storno stays, Yes saves (and stays when saving fails, the file
// as it was), No closes without them.
TEST_F(ReportDesignerTest, ClosingWithChangesAsks) {
    SaveReportTemplate(*Bands(), File());
    const QByteArray original = Bytes(QStringLiteral("zbozi.qr2"));
    const QString question = QStringLiteral("Předloha sestavy byla změněna.\nChcete změny uložit?");
    QPointer<TReportDesignerForm> form = Form(Bands(), {});
    TReportDesigner &d = *form->Designer();
    ASSERT_TRUE(d.PlaceElement(QStringLiteral("Label"), QStringLiteral("Detail"), QPointF(1, 1)));
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral(" *")));
    {
        ScriptedResponder boxes({IDCANCEL});
        form->close();
        EXPECT_EQ(boxes.texts(), QStringList{question});
    }
    EXPECT_TRUE(form->isVisible());
    // A save that fails: its message, the window stays, the file keeps its bytes.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    {
        ScriptedResponder boxes({IDYES, IDOK});
        form->close();
        ASSERT_EQ(boxes.texts().size(), 2);
        EXPECT_TRUE(boxes.texts()[1].startsWith(QStringLiteral("Předlohu sestavy")))
            << boxes.texts()[1].toStdString();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Bytes(QStringLiteral("zbozi.qr2")), original);
    {
        ScriptedResponder boxes({IDNO});
        form->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(Bytes(QStringLiteral("zbozi.qr2")), original);
}

// The design runs open the window through the engine's seam, modally, after the run's hook and
// with the run's datasets: a saved change reaches the file, closing unchanged leaves it, and a
// damaged template gets the loader's message and no window.
TEST_F(ReportDesignerTest, DesignRunsOpenTheWindowThroughTheSeam) {
    auto report = Bands(QStringLiteral("taZbozi"));
    auto podminka = std::make_unique<TReportLabel>();
    podminka->Name = QStringLiteral("PodminkaVyberu");
    report->FindBand(QStringLiteral("Titulek"))->AddElement(std::move(podminka));
    SaveReportTemplate(*report, File());
    const QByteArray original = Bytes(QStringLiteral("zbozi.qr2"));
    const QDateTime modified = QFileInfo(File()).lastModified();
    RegisterReportDesigner();
    ASSERT_TRUE(ReportDesignerRegistered());
    TReportGenerator generator(m_data);
    generator.AvailableDataSetNames = {QStringLiteral("taZbozi"), QStringLiteral("taFirma")};
    generator.AfterReportLoaded = [](TReportTemplate &t) {
        t.Find<TReportLabel>(QStringLiteral("PodminkaVyberu"))->Caption = QStringLiteral("Všechny záznamy");
    };
    // Closed unchanged.
    int opened = 0;
    {
        DialogDriver driver([&](QWidget &window) {
            auto *form = qobject_cast<TReportDesignerForm *>(&window);
            EXPECT_TRUE(form);
            if (!form)
                return 2;
            ++opened;
            EXPECT_EQ(form->Designer()->AvailableDataSetNames(), generator.AvailableDataSetNames);
            EXPECT_EQ(form->Designer()->AvailableDataSources(), QStringList{QStringLiteral("taZbozi")});
            EXPECT_EQ(
                form->Designer()->Template().Find<TReportLabel>(QStringLiteral("PodminkaVyberu"))->Caption,
                QStringLiteral("Všechny záznamy"));
            form->ui()->acZavrit->trigger();
            return 2;
        });
        EXPECT_EQ(DesignReport(File(), generator), nullptr);
    }
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Bytes(QStringLiteral("zbozi.qr2")), original);
    EXPECT_EQ(QFileInfo(File()).lastModified(), modified);
    // A change saved.
    {
        DialogDriver driver([&](QWidget &window) {
            auto &form = static_cast<TReportDesignerForm &>(window);
            TReportDesigner &d = *form.Designer();
            QTest::mouseClick(form.ui()->DBBarcodeSpeedbutton, Qt::LeftButton);
            EXPECT_TRUE(d.PlaceAt(In(d, QStringLiteral("Detail"), 20, 2)));
            form.ui()->acUlozit->trigger();
            form.ui()->acZavrit->trigger();
            return 1;
        });
        DesignReport(File(), generator);
    }
    const std::unique_ptr<TReportTemplate> saved = ReadReportTemplate(File());
    const auto *placed = saved->Find<TFqrDBBarCode>(QStringLiteral("DBBarCode1"));
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->DataSet, QStringLiteral("taZbozi"));
    // Damaged: the loader's message, the file as it was.
    const QByteArray cut = original.left(120);
    Write(QStringLiteral("zbozi.qr2"), cut);
    {
        ScriptedResponder boxes({IDOK});
        DialogDriver driver([](QWidget &window) {
            ADD_FAILURE() << "opened " << window.metaObject()->className();
            return 2;
        });
        DesignReport(File(), generator);
        EXPECT_EQ(boxes.texts(), QStringList{LoadReportTemplate(File()).message});
    }
    EXPECT_EQ(Bytes(QStringLiteral("zbozi.qr2")), cut);
    SetReportDesignerInterface(nullptr);
}
