#include "forms/FormHledani.h"

#include "forms/FormAbsDb.h"
#include "forms/Hledani.h"
#include "forms/Logging.h"
#include "forms/Pohledy.h"
#include "lib/AskValue.h"
#include "lib/DataSetUtils.h"
#include "lib/FDBFilterGrid.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "ui_FormHledani.h"

#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QAction>

TfmHledani::TfmHledani(QWidget *parent) : TfmAbs(parent), m_ui(std::make_unique<Ui::fmHledani>()) {
    setWindowFlags(windowFlags() | Qt::Dialog);
    setObjectName(QStringLiteral("fmHledani"));
}

TfmHledani::~TfmHledani() = default;

TFDBFilterGrid *TfmHledani::Grid() const {
    return m_ui->FDBFilterGrid1;
}

void TfmHledani::SetupDesign() {
    m_ui->setupUi(this);
    SetBaseCaption(windowTitle());
    m_ui->StatusBar1->showMessage(QStringLiteral("Záznam"));
    TFDBFilterGrid *grid = Grid();
    grid->SetFunctionMode(TFDBFilterGrid::fmSearch);
    grid->SetHideUnused(false);
    grid->SetSplitterPos(92);
    grid->OnSearchChanged = [this](TFFilter &filter) { SearchChanged(filter); };
    grid->OnSearchCommand = [this](bool) { m_ui->btOK->setFocus(); };
    connect(m_ui->btOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(m_ui->btStorno, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    for (QCheckBox *box : {m_ui->ckCaseSensitive, m_ui->ckFullCompare})
        connect(box, &QCheckBox::clicked, this, [this] { Grid()->FireSearchChanged(); });
    connect(m_ui->cbHistory, &QComboBox::activated, this, [this](int index) { HistoryChosen(index); });
    // Esc anywhere in the dialog is Storno (the form sees the key before its controls).
    auto *escape = new QAction(this);
    escape->setShortcut(Qt::Key_Escape);
    escape->setShortcutContext(Qt::WindowShortcut);
    connect(escape, &QAction::triggered, this, [this] { SetModalResult(mrCancel); });
    addAction(escape);
}

void TfmHledani::LoadFromIni(TExIniFile &ini) {
    TfmAbs::LoadFromIni(ini);
    Grid()->SetSplitterPos(ini.ReadInteger(GetIniSection(), QStringLiteral("SplA"), 92));
}

void TfmHledani::SaveToIni(TExIniFile &ini) {
    TfmAbs::SaveToIni(ini);
    ini.WriteInteger(GetIniSection(), QStringLiteral("SplA"), Grid()->SplitterPos());
}

bool TfmHledani::Init(THledani *command, TfmAbsDb *form, TDataSource *source) {
    ++m_updating;
    m_command = command;
    TDataSet *ds = source ? source->DataSet() : nullptr;
    if (ds && ds->Active()) {
        m_start = ds->GetBookmark();
        m_hasStart = true;
    }
    m_history = std::make_unique<THledaniHist>(source);
    // The fields in the grid's column order, then the hidden ones.
    std::vector<std::pair<QString, TField *>> fields;
    if (form && ds) {
        TFormPohled view(form);
        for (auto &part : view.Parts)
            if (part->Source == source) {
                part->CaptureCurrent();
                for (const QString &name : part->ColumnFields())
                    if (TField *field = ds->FindField(name); field && IsDataNonBlobField(field))
                        fields.emplace_back(name, field);
            }
    }
    Grid()->SetFields(fields);
    if (std::optional<TFFilter> filter = command->ToFilter())
        Grid()->LoadFilter(&*filter);
    m_history->Load();
    m_ui->cbHistory->clear();
    for (int i = 0; i < m_history->Titles.size(); ++i)
        if (std::unique_ptr<THledani> c = m_history->GetCommand(i))
            m_ui->cbHistory->addItem(c->GetDisplayText());
    m_ui->cbHistory->setCurrentIndex(-1);
    ShowRecordNumber(QStringLiteral("Záznam %1"));
    m_ui->ckCaseSensitive->setChecked(command->CaseSensitive());
    m_ui->ckFullCompare->setChecked(command->FullCompare());
    m_hadConditions = !command->IsEmpty();
    setWindowTitle(QStringLiteral("Hledání ve formuláři ") + (form ? form->windowTitle() : QString()));
    --m_updating;
    return true;
}

void TfmHledani::showEvent(QShowEvent *event) {
    TfmAbs::showEvent(event);
    QTimer::singleShot(0, this, [this] {
        if (m_hadConditions)
            Grid()->FocusLastValue();
        else
            Grid()->FocusLastField();
    });
}

void TfmHledani::ShowRecordNumber(const QString &format) {
    TDataSet *ds = m_command ? m_command->DataSet() : nullptr;
    m_ui->StatusBar1->showMessage(format.arg(ds && ds->Active() ? ds->RecNo() : 0));
}

void TfmHledani::SearchChanged(TFFilter &filter) {
    if (m_updating || !m_command)
        return;
    filter.SetOptions(m_ui->ckCaseSensitive->isChecked(), m_ui->ckFullCompare->isChecked());
    m_command->FromFilter(filter);
    m_command->Search();
    ShowRecordNumber(QStringLiteral("Záznam  %1"));
}

void TfmHledani::HistoryChosen(int index) {
    std::unique_ptr<THledani> chosen = m_history ? m_history->GetCommand(index) : nullptr;
    if (!chosen || !m_command)
        return;
    ++m_updating;
    m_command->Assign(*chosen);
    m_ui->ckCaseSensitive->setChecked(m_command->CaseSensitive());
    m_ui->ckFullCompare->setChecked(m_command->FullCompare());
    if (std::optional<TFFilter> filter = m_command->ToFilter())
        Grid()->LoadFilter(&*filter);
    --m_updating;
    Grid()->FireSearchChanged();
}

bool TfmHledani::CloseQuery() {
    if (!m_command)
        return true;
    TDataSet *ds = m_command->DataSet();
    if (ModalResult() == mrOk) {
        if (m_history)
            m_history->Add(*m_command);
    } else if (m_hasStart && ds && ds->Active()) {
        // Back to the record of the start.
        try {
            if (ds->CompareBookmarks(ds->GetBookmark(), m_start) != 0)
                ds->GotoBookmark(m_start);
        } catch (const std::exception &e) {
            // The record of the start is gone; the dataset stays where it is.
            qCWarning(lcForms).noquote() << "the search did not return to its start:" << MessageOf(e);
        }
    }
    m_hasStart = false;
    m_command = nullptr;
    return true;
}

void OpenSearchDialog(TfmAbsDb &form) {
    TDataSource *source = form.ActiveDataSource();
    if (!source || !source->DataSet())
        return;
    THledani command(source);
    TField *field = form.ActiveField();
    if (field && IsDataNonBlobField(field)) {
        command.SetCondition(field->FieldName(), field->AsString());
    } else {
        if (field)
            MsgInfo(QString(), QStringLiteral("Údaj %1 nelze použít pro hledání.").arg(field->DisplayLabel()));
        command.SetCondition(QString(), QString());
    }
    auto *dialog = CreateForm<TfmHledani>();
    if (dialog->Init(&command, &form, source))
        dialog->ShowModal();
    dialog->CloseForm();
}

void TfmHledani::closeEvent(QCloseEvent *event) {
    if (IsShownModal() && m_command) {
        event->ignore();
        SetModalResult(mrCancel);
        return;
    }
    if (m_command) {
        SetModalResult(mrCancel);
        CloseQuery();
    }
    TfmAbs::closeEvent(event);
}
