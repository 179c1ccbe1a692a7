// The report designer window over the sample of the system's printables (bands, bar codes of a
// text and of a field, the three rounded rectangles) with the supplier's bar code selected, and
// its dialogs: the expression builder on the system's functions, the bar code's properties and
// the rounded rectangle's.

#include "ShotUnit.h"

#include "platform/db/TTable.h"
#include "platform/report/BarcodeElement.h"
#include "platform/report/ReportDataSets.h"
#include "platform/report/ReportTemplateFile.h"
#include "platform/report/RoundRectElement.h"
#include "platform/report/designer/ReportExpressionBuilder.h"
#include "reports/PrintablePropertyForms.h"
#include "reports/ReportDesignerForm.h"
#include "reports/ReportFunctionsSystem.h"

#include <QtCore/QTemporaryDir>

bool SaveReportDesigner(const QString &out) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KODY.DB"));
    MakeShotGoods(path);
    TTable kody;
    kody.setObjectName(QStringLiteral("taKody"));
    kody.SetTableName(path);
    kody.Open();
    TReportDataSets data;
    data.Add(&kody);
    RegisterSystemReportFunctions();

    const QString file = dir.filePath(QStringLiteral("kody.qr2"));
    SaveReportTemplate(*ReadReportTemplate(QStringLiteral(VARNEL_PRINTABLES_SAMPLE)), file);
    auto *form = CreateForm<TReportDesignerForm>(nullptr, false);
    form->resize(1180, 760);
    form->SetTemplate(ReadReportTemplate(file), file, {QStringLiteral("taKody")}, &data);
    TReportDesigner &designer = *form->Designer();
    designer.Select(QStringLiteral("KodDodavatele"));
    form->show();
    bool ok = ShotSave(form, out + QStringLiteral("/report-designer.png"));

    {
        TReportExpressionBuilder builder(QStringLiteral("'Celkem slovy: ' + "), &designer, true, form);
        builder.ChooseGroup(QStringLiteral("Funkce programu"));
        builder.ChooseItem(QStringLiteral("CastkaSlovy(<X>)"));
        builder.InsertItem();
        builder.resize(640, 430);
        builder.show();
        ok = ShotSave(&builder, out + QStringLiteral("/expression-builder.png")) && ok;
    }
    {
        auto &barCode = *designer.Template().Find<TFqrBarCode>(QStringLiteral("KodDodavatele"));
        TBarcodePropertyForm dialog(barCode, designer, form);
        dialog.show();
        ok = ShotSave(&dialog, out + QStringLiteral("/barcode-properties.png")) && ok;
    }
    {
        auto &shape = *designer.Template().Find<TFqrRoundRectEx>(QStringLiteral("HorniCast"));
        TRoundRectExPropertyForm dialog(shape, form);
        dialog.show();
        ok = ShotSave(&dialog, out + QStringLiteral("/roundrect-properties.png")) && ok;
    }
    form->CloseForm();
    return ok;
}
