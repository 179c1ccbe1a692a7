/*
 * Runs a caller's statement in a modal dialog, shows its rows in a grid and hands back the values
 * of the row that is current when OK closes it. ShowRecordList drives one use: Prepare opens the
 * query and arranges the controls by whether rows came back, ShowModal waits, and CurrentValues
 * reads the query while the dialog still exists. SetupDesign must have run before Prepare, because
 * it creates the controls and the query that Prepare uses.
 */
#include "forms/RecordList.h"

#include "forms/OneCallDialog.h"
#include "lib/AskValue.h"
#include "lib/FDBGrid.h"
#include "lib/MessageBoxes.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TNumericFields.h"
#include "platform/sql/TQuery.h"

#include "ui_RecordList.h"

#include <QtWidgets/QPushButton>

TfmRecordList::TfmRecordList(QWidget *parent) : TfmAbs(parent), m_ui(std::make_unique<Ui::fmRecordList>()) {
    setWindowFlags(windowFlags() | Qt::Dialog);
    setObjectName(QStringLiteral("fmRecordList"));
}

TfmRecordList::~TfmRecordList() = default;

void TfmRecordList::SetupDesign() {
    m_ui->setupUi(this);
    CreateQuery();
    m_ui->FDBGrid1->SetReadOnly(true);
    m_ui->FDBGrid1->setTabKeyNavigation(true);
    connect(m_ui->btOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(m_ui->btCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    // A double click goes through the OK button, so both ways of choosing share one path; with the
    // button hidden for an empty result it does nothing.
    connect(m_ui->FDBGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        if (m_ui->btOK->isVisible())
            m_ui->btOK->click();
    });
}

// The dialog owns both objects as their parent. A derived dialog must call this from its own
// SetupDesign before OpenQuery or LabelColumns, which use m_query unchecked.
void TfmRecordList::CreateQuery() {
    m_query = new TQuery(this);
    m_query->setObjectName(QStringLiteral("Q"));
    m_source = new TDataSource(this);
    m_source->SetDataSet(m_query);
}

void TfmRecordList::OpenQuery(const QString &sql, const QVariantList &params) {
    m_query->Close();
    m_query->SQL().SetText(sql);
    // The smaller count ends the loop: three values for two parameters bind the first two and
    // ignore the third.
    for (int i = 0; i < params.size() && i < m_query->ParamCount(); ++i)
        m_query->Params()[i].SetValue(params[i]);
    m_query->Open();
}

// Null tables are skipped. When two tables have a field of the same name, the later table's label
// wins. The number format is copied when both fields are numeric.
void TfmRecordList::LabelColumns(const QList<TDataSet *> &tables) {
    for (TDataSet *table : tables)
        for (int i = 0; table && i < m_query->Fields().Count(); ++i) {
            TField *field = m_query->Fields()[i];
            TField *tableField = table->FindField(field->FieldName());
            if (!tableField)
                continue;
            field->SetDisplayLabel(tableField->DisplayLabel());
            auto *number = qobject_cast<TNumericField *>(field);
            auto *tableNumber = qobject_cast<TNumericField *>(tableField);
            if (number && tableNumber)
                number->SetDisplayFormat(tableNumber->DisplayFormat());
        }
}

void TfmRecordList::Prepare(const QString &caption, const QString &sql, const QVariantList &params,
                            const QList<TDataSet *> &tables, bool openMode) {
    const WaitCursor wait;
    setWindowTitle(caption);
    SetBaseCaption(caption);
    if (openMode) {
        m_ui->btOK->setGeometry(25, m_ui->btOK->y(), 95, m_ui->btOK->height());
        m_ui->btOK->setText(QStringLiteral("&Otevřít záznam"));
    } else {
        m_ui->btOK->setGeometry(45, m_ui->btOK->y(), 75, m_ui->btOK->height());
        m_ui->btOK->setText(QStringLiteral("&Vybrat"));
    }
    m_ui->btCancel->setText(QStringLiteral("&Zavřít"));
    OpenQuery(sql, params);
    // The layout depends on the result, so the query has to be open by now.
    const bool rows = !m_query->IsEmpty();
    m_ui->paMsg->setVisible(!rows);
    m_ui->FDBGrid1->setVisible(rows);
    m_ui->btOK->setVisible(rows);
    m_ui->btOK->setDefault(rows);
    m_ui->btCancel->setDefault(!rows);
    if (rows) {
        LabelColumns(tables);
        m_ui->FDBGrid1->SetDataSource(m_source);
        m_ui->FDBGrid1->setFocus();
    } else {
        m_ui->paMsg->setText(QStringLiteral("Nenalezen žádný odpovídající záznam."));
        m_ui->btCancel->setFocus();
    }
}

QVariantList TfmRecordList::CurrentValues() const {
    QVariantList values;
    for (int i = 0; i < m_query->Fields().Count(); ++i)
        values << m_query->Fields()[i]->Value();
    return values;
}

bool ShowRecordList(const QString &caption, const QString &sql, const QVariantList &params,
                    const QList<TDataSet *> &tables, bool openMode, QVariantList &values) {
    // Cleared first, so a cancelled or failed call leaves no values of an earlier one.
    values.clear();
    TfmRecordList *dialog = CreateForm<TfmRecordList>();
    bool chosen = false;
    try {
        dialog->Prepare(caption, sql, params, tables, openMode);
        chosen = dialog->ShowModal() == mrOk;
        if (chosen)
            values = dialog->CurrentValues();
    } catch (const Exception &e) {
        MsgError(QString(), e.Message());
        // Reading the values may throw after OK had already set this to true.
        chosen = false;
    }
    ReleaseOneCallDialog(dialog);
    return chosen;
}
