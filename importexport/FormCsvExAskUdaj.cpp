/*
 * Asks the user which field of a table a column of the imported file goes into. VyberUdajCsv
 * creates the dialog, has Nastav fill it, shows it and reads the choice back before releasing it.
 * The fields belong to the table, so it must outlive the dialog.
 */
#include "importexport/FormCsvExAskUdaj.h"

#include "forms/OneCallDialog.h"
#include "lib/AskValue.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"

#include "ui_FormCsvExAskUdaj.h"

TfmCsvExAskUdaj::TfmCsvExAskUdaj(QWidget *parent)
    : TfmAbs(parent), m_ui(std::make_unique<Ui::fmCsvExAskUdaj>()) {
    setWindowFlags(windowFlags() | Qt::Dialog);
    setObjectName(QStringLiteral("fmCsvExAskUdaj"));
}

TfmCsvExAskUdaj::~TfmCsvExAskUdaj() = default;

void TfmCsvExAskUdaj::SetupDesign() {
    m_ui->setupUi(this);
    SetBaseCaption(windowTitle());
    connect(m_ui->cbCil, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_ui->btOk->setEnabled(index >= 0); });
    connect(m_ui->btOk, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(m_ui->btStorno, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

void TfmCsvExAskUdaj::Nastav(const QString &caption, TTable *table, TField *current, QPoint place) {
    m_place = place;
    m_ui->laPopis->setText(
        QStringLiteral("Vyberte údaj, do kterého se bude importovat zdrojový údaj %1.").arg(caption));
    // This vector runs parallel to the combo box, so that the box's index finds the field in
    // Vybrane().
    m_pole.clear();
    m_ui->cbCil->clear();
    int vybrany = -1;
    for (TField *field : table->Fields()) {
        if (field->FieldKind() == fkCalculated)
            continue;
        // A current field wins over the caption; without one the first equal label is proposed.
        // The size before push_back is the index of the entry being added.
        if (field == current || (!current && vybrany < 0 && field->DisplayLabel() == caption))
            vybrany = int(m_pole.size());
        m_pole.push_back(field);
        m_ui->cbCil->addItem(field->DisplayLabel());
    }
    // Qt selects the first entry added to an empty box, so -1 has to be set to show no choice.
    m_ui->cbCil->setCurrentIndex(vybrany);
    // A table with nothing to offer leaves the index at -1 and sends no signal.
    m_ui->btOk->setEnabled(vybrany >= 0);
    move(place);
}

TField *TfmCsvExAskUdaj::Vybrane() const {
    const int index = m_ui->cbCil->currentIndex();
    return index >= 0 && index < int(m_pole.size()) ? m_pole[std::size_t(index)] : nullptr;
}

bool VyberUdajCsv(QWidget *wizard, QWidget *mainPanel, const QString &caption, TTable *table,
                  TField *&field) {
    TfmCsvExAskUdaj *dialog = CreateForm<TfmCsvExAskUdaj>();
    const QPoint place(wizard->x() + (mainPanel ? mainPanel->mapTo(wizard, QPoint(0, 0)).x() : 0),
                       wizard->y() + 15);
    dialog->Nastav(caption, table, field, place);
    const bool ok = dialog->ShowModal() == mrOk;
    // On Storno the caller's field stays as it was.
    if (ok)
        field = dialog->Vybrane();
    ReleaseOneCallDialog(dialog);
    return ok;
}
