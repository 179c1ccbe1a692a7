/*
 * Runs the import wizard: it maps the columns of a file of separated values to the fields of a
 * table, previews a record at a time and hands the writing to csv::TCsvImport. SpustImportCSV
 * reads the file and opens the window, and Nastav must run before the other handlers are of use,
 * since it creates m_import. A change of format goes through Mapuj, which parses again, refills
 * the list and refreshes the buttons. A tick or a new field goes to m_import first, and
 * NaplnSeznam then redraws the list from it. NextStep checks the mapping, imports and closes the
 * window unless the check or the import fails.
 */
#include "importexport/FormImportCSVPruv.h"

#include "forms/FormMain.h"
#include "forms/FormShowRTF.h"
#include "importexport/FormCsvExAskUdaj.h"
#include "lib/AskValue.h"
#include "lib/ControlHelpers.h"
#include "lib/DataSetUtils.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "system/DmAbs.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

#include "ui_FormImportCSVPruv.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLayout>

#include <algorithm>
#include <limits>

Q_LOGGING_CATEGORY(lcCsvWizard, "varnel.importexport.csv")

TfmImportCSVPruv::TfmImportCSVPruv(QWidget *parent)
    : TfmAbsCsvPruv(QStringLiteral("Opravdu chcete přerušit import dat?"), parent),
      m_ui(std::make_unique<Ui::fmImportCSVPruv>()) {
    setObjectName(QStringLiteral("fmImportCSVPruv"));
    setWindowTitle(QStringLiteral("Import souboru"));
    SetBaseCaption(windowTitle());
}

TfmImportCSVPruv::~TfmImportCSVPruv() = default;

void TfmImportCSVPruv::SetupDesign() {
    TfmAbsCsvPruv::SetupDesign();
    auto *page = new QWidget(paMain());
    m_ui->setupUi(page);
    paMain()->layout()->addWidget(page);
    m_ui->pbImport->hide();
    m_ui->PageControl1->setCurrentWidget(m_ui->tsUdaje);
    m_ui->lbUdaje->header()->setObjectName(QStringLiteral("HeaderControl1"));
    m_ui->lbUdaje->header()->resizeSection(0, 150);
    m_ui->lbUdaje->header()->resizeSection(1, 150);
    m_ui->lbUdaje->installEventFilter(this);
    csv::NaplnZnaky(m_ui->cbSeparator, m_ui->cbDelimiter);
    Ui::fmImportCSVPruv &ui = *m_ui;
    // itemChanged also fires for texts and colours set by code, so m_plnim holds it back while
    // NaplnSeznam writes the items. Only column 0 carries a tick box.
    connect(ui.lbUdaje, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (!m_plnim && column == 0)
            lbUdajeClickCheck(item);
    });
    connect(ui.lbUdaje, &QTreeWidget::itemDoubleClicked, this, [this] { lbUdajeDblClick(); });
    connect(ui.lbUdaje->header(), &QHeaderView::sectionResized, this,
            [this] { HeaderControl1SectionResize(); });
    connect(ui.btFirst, &QPushButton::clicked, this, [this] { btFirstClick(); });
    connect(ui.btPrev, &QPushButton::clicked, this, [this] { btPrevClick(); });
    connect(ui.btNext, &QPushButton::clicked, this, [this] { btNextClick(); });
    connect(ui.btLast, &QPushButton::clicked, this, [this] { btLastClick(); });
    // clicked comes from the user alone and not from setChecked, so loading the settings does not
    // call the handler. currentTextChanged of the combo boxes below fires for both, which is why
    // FormatCharChanged has to test m_plnim.
    connect(ui.rbScopeAll, &QRadioButton::clicked, this, [this] { rbScopeClick(); });
    connect(ui.rbScopeFirst, &QRadioButton::clicked, this, [this] { rbScopeClick(); });
    connect(ui.cbSeparator, &QComboBox::currentTextChanged, this, [this] { FormatCharChanged(); });
    connect(ui.cbDelimiter, &QComboBox::currentTextChanged, this, [this] { FormatCharChanged(); });
    connect(ui.btFmtOutlook, &QPushButton::clicked, this, [this] { btFmtOutlookClick(); });
    connect(ui.btFmtExcel, &QPushButton::clicked, this, [this] { btFmtExcelClick(); });
    connect(ui.PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
}

// The order matters: the import gets its text first, the remembered settings then fill the
// controls, the caller's limits are put over them, and only then does Mapuj parse with the final
// separator and delimiter.
void TfmImportCSVPruv::Nastav(const QString &fileName, const QString &text, TTable *table,
                              const TVolbaCSV &volba) {
    m_table = table;
    m_volba = volba;
    // A caller that allows no way of handling collisions gets "keep the old record", so at least
    // one of the three buttons is enabled and the loop below always finds one to check.
    if (!m_volba.allowCreateNew && !m_volba.allowOverwrite && !m_volba.allowKeepOld)
        m_volba.allowKeepOld = true;
    setWindowTitle(QStringLiteral("Import souboru %1").arg(fileName));
    SetBaseCaption(windowTitle());
    m_ui->lbUdaje->headerItem()->setText(1, QStringLiteral("v tabulce %1").arg(GetDataSetCaption(table)));
    m_import = std::make_unique<csv::TCsvImport>(table);
    m_import->SetText(text);
    m_radek = 1;
    // The count the settings remember holds until the records of their format are known.
    m_ui->seScopeFirst->setRange(1, std::numeric_limits<int>::max());
    // Setting the combo boxes would otherwise run Mapuj up to twice, with the controls half
    // filled. The flag must be down again before the closing Mapuj, whose NaplnSeznam clears it
    // anyway.
    m_plnim = true;
    NactiNastaveni();
    // The option is offered only when the caller names it and the table really hangs on a master;
    // either one missing hides and unchecks it.
    m_sMasterem = !volba.caption.isEmpty() && table->MasterSource();
    m_ui->ckWithMaster->setText(volba.caption);
    m_ui->ckWithMaster->setToolTip(volba.hint);
    m_ui->ckWithMaster->setVisible(m_sMasterem);
    if (!m_sMasterem)
        m_ui->ckWithMaster->setChecked(false);
    m_ui->rbKVKeepOld->setEnabled(m_volba.allowKeepOld);
    m_ui->rbKVOverwrite->setEnabled(m_volba.allowOverwrite);
    m_ui->rbKVCreateNew->setEnabled(m_volba.allowCreateNew);
    // A remembered choice the caller does not allow gives way to the first one it does.
    const std::vector<QRadioButton *> kolize{m_ui->rbKVKeepOld, m_ui->rbKVOverwrite, m_ui->rbKVCreateNew};
    // A checked but disabled button does not count. If Overwrite is remembered and the caller
    // allows only CreateNew, the test finds nothing and the loop checks CreateNew.
    if (std::none_of(kolize.begin(), kolize.end(),
                     [](QRadioButton *rb) { return rb->isEnabled() && rb->isChecked(); }))
        for (QRadioButton *rb : kolize)
            if (rb->isEnabled()) {
                rb->setChecked(true);
                break;
            }
    m_plnim = false;
    // From here on UlozNastaveni may write; a window closed before this point leaves the stored
    // settings alone and never touches the unset m_table.
    m_nastaveno = true;
    Mapuj();
}

// The settings are kept in a section per table, derived from the table's object name. With no
// settings file the defaults declared here are used: all records, keep the old ones, the list
// separator and a double quote.
void TfmImportCSVPruv::NactiNastaveni() {
    const QString name = SouborNastaveni();
    const QString listSep = csv::SeparatorPosty();
    bool all = true, first = false, keep = true, over = false, create = false;
    int pocet = 10;
    QString separator = listSep, delimiter = QStringLiteral("\"");
    if (!name.isEmpty()) {
        TExIniFile ini(name);
        const QString sekce = csv::SekceNastaveni(m_table->objectName());
        all = ini.ReadBool(sekce, QStringLiteral("rbScopeAll"), true);
        first = ini.ReadBool(sekce, QStringLiteral("rbScopeFirst"), false);
        pocet = ini.ReadInteger(sekce, QStringLiteral("seScopeFirst"), 10);
        keep = ini.ReadBool(sekce, QStringLiteral("rbKVKeepOld"), true);
        over = ini.ReadBool(sekce, QStringLiteral("rbKVOverwrite"), false);
        create = ini.ReadBool(sekce, QStringLiteral("rbKVCreateNew"), false);
        separator = ini.ReadString(sekce, QStringLiteral("cbSeparator"), listSep);
        delimiter = ini.ReadString(sekce, QStringLiteral("cbDelimiter"), delimiter);
    }
    // Contradictory stored values are settled by order. With both scope values true, All wins;
    // with both false, All is checked as well. Among the collision buttons Keep goes before
    // Overwrite and Overwrite before CreateNew; when none is left, Nastav picks one.
    m_ui->rbScopeAll->setChecked(all);
    m_ui->rbScopeFirst->setChecked(first && !all);
    if (!all && !first)
        m_ui->rbScopeAll->setChecked(true);
    m_ui->seScopeFirst->setValue(pocet);
    m_ui->rbKVKeepOld->setChecked(keep);
    m_ui->rbKVOverwrite->setChecked(over && !keep);
    m_ui->rbKVCreateNew->setChecked(create && !keep && !over);
    m_ui->cbSeparator->setCurrentText(separator);
    m_ui->cbDelimiter->setCurrentText(delimiter);
}

// The radio buttons are stored under their object names, while NactiNastaveni reads them by
// literal keys. Renaming a button in the form therefore loses its remembered value unless the key
// there changes too.
void TfmImportCSVPruv::UlozNastaveni() {
    const QString name = SouborNastaveni();
    if (!m_nastaveno || name.isEmpty())
        return;
    TExIniFile ini(name);
    const QString sekce = csv::SekceNastaveni(m_table->objectName());
    for (QRadioButton *rb :
         {m_ui->rbScopeAll, m_ui->rbScopeFirst, m_ui->rbKVKeepOld, m_ui->rbKVOverwrite, m_ui->rbKVCreateNew})
        ini.WriteBool(sekce, rb->objectName(), rb->isChecked());
    ini.WriteInteger(sekce, QStringLiteral("seScopeFirst"), m_ui->seScopeFirst->value());
    ini.WriteString(sekce, QStringLiteral("cbSeparator"), m_ui->cbSeparator->currentText());
    ini.WriteString(sekce, QStringLiteral("cbDelimiter"), m_ui->cbDelimiter->currentText());
    ini.UpdateFile();
}

// Saving here and not in NextStep keeps the choices independent of whether an import succeeded. It
// comes before the base class's part because it still reads the controls.
void TfmImportCSVPruv::FormDestroy() {
    UlozNastaveni();
    TfmAbsCsvPruv::FormDestroy();
}

void TfmImportCSVPruv::LoadFromIni(TExIniFile &ini) {
    TfmAbsCsvPruv::LoadFromIni(ini);
    QHeaderView *header = m_ui->lbUdaje->header();
    // A stored width below 40, say 0, is raised to 40 so that the column stays visible and can be
    // dragged. The width of the preview column is not stored.
    header->resizeSection(0, std::max(40, ini.ReadInteger(GetIniSection(), QStringLiteral("H1"), 150)));
    header->resizeSection(1, std::max(40, ini.ReadInteger(GetIniSection(), QStringLiteral("H2"), 150)));
}

void TfmImportCSVPruv::SaveToIni(TExIniFile &ini) {
    TfmAbsCsvPruv::SaveToIni(ini);
    ini.WriteInteger(GetIniSection(), QStringLiteral("H1"), m_ui->lbUdaje->header()->sectionSize(0));
    ini.WriteInteger(GetIniSection(), QStringLiteral("H2"), m_ui->lbUdaje->header()->sectionSize(1));
}

// Every change of format passes through here, and the format must be set first because the record
// count, the column pairs and the preview all depend on it. A new format also proposes the master
// option afresh, over a tick the user made.
void TfmImportCSVPruv::Mapuj() {
    if (!m_import)
        return;
    m_import->SetFormat(csv::ImportSeparator(m_ui->cbSeparator->currentText()),
                        csv::Delimiter(m_ui->cbDelimiter->currentText()));
    // The records, and so their count, follow the separator and the delimiter.
    const int radku = std::max(1, m_import->PocetDatovychRadku());
    // The previewed record stays within the new count: record 7 becomes 3 when the new format
    // yields three records. An empty file counts as one here, so the position never drops below 1.
    m_radek = std::min(m_radek, radku);
    // A file whose columns name each record's master record (an export of every master record's
    // records) keeps each record's own; one without them goes to the current master record. The
    // file decides this proposal, not the choice of an earlier import.
    if (m_sMasterem)
        m_ui->ckWithMaster->setChecked(!m_import->NeseVazby());
    // Narrowing the range also cuts the value: a remembered 500 becomes 120 in a file of 120
    // records.
    m_ui->seScopeFirst->setRange(1, radku);
    NaplnSeznam();
    UpdateControls();
}

// Redraws the list from the import's pairs. The index of an item is the index of its column, which
// the click and double-click handlers rely on, so the list must not be sorted or filtered.
void TfmImportCSVPruv::NaplnSeznam() {
    QTreeWidget *list = m_ui->lbUdaje;
    // The position is taken before a possible clear, which would lose the current item, and is
    // restored at the end.
    const int current = list->currentItem() ? list->indexOfTopLevelItem(list->currentItem()) : 0;
    const QStringList nahled = m_import->Nahled(m_radek);
    const QColor normal = list->palette().color(QPalette::Text);
    const QColor seda = list->palette().color(QPalette::Disabled, QPalette::Text);
    // Silences itemChanged for the writes below. The flag is cleared unconditionally at the end,
    // so a caller that raised it itself cannot count on it after this call.
    m_plnim = true;
    const auto &pary = m_import->Pary();
    // The items of the same columns stay (a tick's own signal comes here, its item must live on).
    if (list->topLevelItemCount() != int(pary.size()))
        list->clear();
    for (std::size_t i = 0; i < pary.size(); ++i) {
        const csv::TImportPair &pair = pary[i];
        QTreeWidgetItem *item = list->topLevelItem(int(i));
        if (!item)
            item = new QTreeWidgetItem(list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setText(0, pair.Titulek);
        item->setText(1, pair.Pole ? pair.Pole->DisplayLabel() : QString());
        // A record may have fewer values than there are columns; the missing ones show as empty.
        item->setText(2, qsizetype(i) < nahled.size() ? nahled.at(qsizetype(i)) : QString());
        item->setCheckState(0, pair.Zaskrtnuto ? Qt::Checked : Qt::Unchecked);
        for (int c = 0; c < 3; ++c)
            item->setForeground(c, pair.Zaskrtnuto ? normal : seda);
    }
    m_plnim = false;
    // If column 5 was current and the new format has only three columns, the clamp selects index
    // 2, the last one.
    if (list->topLevelItemCount() > 0)
        list->setCurrentItem(list->topLevelItem(std::clamp(current, 0, list->topLevelItemCount() - 1)));
}

// Does nothing until Nastav has created the import. Navigation and the OK button are also off
// while an import runs, so m_prubeh must be started or ended before this is called for the buttons
// to follow.
void TfmImportCSVPruv::UpdateControls() {
    if (!m_import)
        return;
    const int posledni = m_import->PocetDatovychRadku();
    const bool data = posledni > 0;
    m_ui->btFirst->setEnabled(data && m_radek > 1 && !m_prubeh.Bezi());
    m_ui->btPrev->setEnabled(data && m_radek > 1 && !m_prubeh.Bezi());
    m_ui->btNext->setEnabled(data && m_radek < posledni && !m_prubeh.Bezi());
    m_ui->btLast->setEnabled(data && m_radek < posledni && !m_prubeh.Bezi());
    m_ui->laRadek->setText(data ? QStringLiteral("řádek %1 z %2").arg(m_radek).arg(posledni) : QString());
    m_ui->seScopeFirst->setEnabled(m_ui->rbScopeFirst->isChecked());
    bibDalsi()->setEnabled(m_import->LzeImportovat() && !m_prubeh.Bezi());
}

void TfmImportCSVPruv::lbUdajeClickCheck(QTreeWidgetItem *item) {
    const int column = m_ui->lbUdaje->indexOfTopLevelItem(item);
    // The tick goes to the import and the whole list is then drawn again, so the user sees the
    // state the import holds and not just the one clicked.
    m_import->Zaskrtni(column, item->checkState(0) == Qt::Checked);
    NaplnSeznam();
    UpdateControls();
}

// Lets the user choose the field for the current column; the dialog starts from the present one,
// and a refusal leaves the pair as it was. Nothing may be reassigned during an import, which works
// from these pairs.
void TfmImportCSVPruv::lbUdajeDblClick() {
    QTreeWidgetItem *item = m_ui->lbUdaje->currentItem();
    if (!item || m_prubeh.Bezi())
        return;
    const int column = m_ui->lbUdaje->indexOfTopLevelItem(item);
    TField *field = m_import->Pary().at(std::size_t(column)).Pole;
    if (!VyberUdajCsv(this, paMain(), item->text(0), m_table, field))
        return;
    m_import->Prirad(column, field);
    NaplnSeznam();
    UpdateControls();
}

bool TfmImportCSVPruv::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_ui->lbUdaje && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            lbUdajeDblClick();
            // The key is consumed here, so it reaches neither the list nor the window around it,
            // where Enter could press a default button.
            return true;
        }
    }
    return TfmAbsCsvPruv::eventFilter(watched, event);
}

void TfmImportCSVPruv::HeaderControl1SectionResize() {
    m_ui->lbUdaje->viewport()->update();
}

void TfmImportCSVPruv::btFirstClick() {
    m_radek = 1;
    NaplnSeznam();
    UpdateControls();
}

void TfmImportCSVPruv::btPrevClick() {
    m_radek = std::max(1, m_radek - 1);
    NaplnSeznam();
    UpdateControls();
}

void TfmImportCSVPruv::btNextClick() {
    // With no records the inner max gives 1, and min(1, 2) keeps the position at 1 instead of
    // moving past the data.
    m_radek = std::min(std::max(1, m_import->PocetDatovychRadku()), m_radek + 1);
    NaplnSeznam();
    UpdateControls();
}

void TfmImportCSVPruv::btLastClick() {
    m_radek = std::max(1, m_import->PocetDatovychRadku());
    NaplnSeznam();
    UpdateControls();
}

void TfmImportCSVPruv::rbScopeClick() {
    UpdateControls();
}

void TfmImportCSVPruv::FormatCharChanged() {
    if (!m_plnim)
        Mapuj();
}

void TfmImportCSVPruv::btFmtOutlookClick() {
    // Both boxes change under the flag, so the file is parsed once with the finished pair and not
    // in between with the new separator and the old delimiter.
    m_plnim = true;
    m_ui->cbSeparator->setCurrentText(csv::SeparatorPosty());
    m_ui->cbDelimiter->setCurrentText(QStringLiteral("\""));
    m_plnim = false;
    Mapuj();
}

void TfmImportCSVPruv::btFmtExcelClick() {
    m_plnim = true;
    m_ui->cbSeparator->setCurrentText(csv::SeparatorTabulky());
    m_ui->cbDelimiter->setCurrentText(QStringLiteral("\""));
    m_plnim = false;
    Mapuj();
}

void TfmImportCSVPruv::PageControl1Change() {
    UpdateControls();
}

// Any return before CloseWizard leaves the window open with the mapping intact, so the user can
// correct it and press OK again.
void TfmImportCSVPruv::NextStep() {
    const int radku = m_import->PocetDatovychRadku();
    // The count never exceeds the file: First with 50 on a file of 30 records imports 30.
    const int pocet = m_ui->rbScopeFirst->isChecked() ? std::min(m_ui->seScopeFirst->value(), radku) : radku;
    const csv::TKolize kolize = m_ui->rbKVOverwrite->isChecked()   ? csv::TKolize::Prepsat
                                : m_ui->rbKVCreateNew->isChecked() ? csv::TKolize::VytvoritNovy
                                                                   : csv::TKolize::PonechatPuvodni;
    // A hidden option is unchecked.
    const bool sMasterem = m_ui->ckWithMaster->isChecked();
    const bool ok = m_import->Zkontroluj(sMasterem, m_ui->ckWithMaster->text(), m_volba.required);
    // Drawn before the result is tested, so whatever the check changed in the pairs shows even
    // when it fails.
    NaplnSeznam();
    if (!ok)
        return;

    // The mapping and the settings must not change under a running import. Both ways out of the
    // try block enable the pages again.
    m_ui->tsUdaje->setEnabled(false);
    m_ui->tsNastaveni->setEnabled(false);
    // The data module that owns the table fills and advances its unique values and completes its
    // records; a table of no module takes the base rules.
    TdmAbs zaklad;
    // The fallback object lives until the end of the method and so outlasts the call of Importuj
    // that refers to it.
    TdmAbs *modul = DataModuleOf(m_table);
    csv::TVysledekImportu vysledek;
    bool probehl = false;
    m_prubeh.Zacni(m_ui->pbImport, pocet);
    UpdateControls();
    try {
        // The wait cursor belongs to the try block, so it is gone before a message is shown, on
        // success and on failure alike.
        WaitCursor wait;
        vysledek = m_import->Importuj(modul ? *modul : zaklad, pocet, kolize, sMasterem, &m_prubeh);
        probehl = true;
    } catch (const std::exception &e) {
        m_prubeh.Skonci();
        m_ui->tsUdaje->setEnabled(true);
        m_ui->tsNastaveni->setEnabled(true);
        UpdateControls();
        // The engine's words and the file's path are for the log; the user reads the table's
        // title.
        qCWarning(lcCsvWizard).noquote() << "the import was rolled back:" << MessageOf(e);
        const QString titulek = GetDataSetCaption(m_table);
        QString text =
            titulek.isEmpty()
                ? QStringLiteral("Import dat nebyl proveden, tabulka zůstala beze změny.")
                : QStringLiteral("Import dat nebyl proveden, tabulka %1 zůstala beze změny.").arg(titulek);
        // The record whose save failed, and the save's own reason.
        if (const auto *zastaven = dynamic_cast<const csv::EImportZastaven *>(&e)) {
            // Only a positive number names a record; otherwise the message goes without the record
            // part, though it may still give a reason.
            if (zastaven->Radek() > 0)
                text += QStringLiteral("\n\nŘádek %1 souboru nelze uložit:\n%2")
                            .arg(zastaven->Radek())
                            .arg(zastaven->Zaznam());
            if (!zastaven->Duvod().isEmpty())
                text += QStringLiteral("\n\nDůvod: %1").arg(zastaven->Duvod());
        }
        MsgError(titulek, text);
        return;
    }
    m_prubeh.Skonci();
    m_ui->tsUdaje->setEnabled(true);
    m_ui->tsNastaveni->setEnabled(true);
    UpdateControls();
    // Messages about errors take precedence: an import that was stopped and also has errors shows
    // just the list of errors.
    m_chyby = vysledek.Chyby;
    if (!m_chyby.isEmpty())
        ShowRtfText(QStringLiteral("Seznam chybových hlášení po importu dat"), m_chyby.join(u'\n'));
    else if (vysledek.Preruseno)
        MsgInfo(QString(), QStringLiteral("Import dat nebyl dokončen."));
    else
        MsgInfo(QString(), QStringLiteral("Import dat byl proveden."));
    // An interrupted import and one with errors also close with mrOk, so SpustImportCSV goes on to
    // offer maintenance after them.
    if (probehl)
        CloseWizard(mrOk);
}

// Returns true once the wizard ends with mrOk, whatever the answer about maintenance. It is false
// for a dataset that is not a TTable, for a file that cannot be read, and for a wizard left in
// another way.
bool csv::SpustImportCSV(const QString &fileName, QWidget *, TDataSet *dataSet, TFDBGrid *,
                         const TVolbaCSV &volba) {
    auto *table = qobject_cast<TTable *>(dataSet);
    if (!table)
        return false;
    QString text;
    QString chyba;
    {
        WaitCursor wait;
        // The text is read before the window is created, so an unreadable file ends with a message
        // and no wizard.
        if (!NactiText(fileName, text, chyba)) {
            MsgError(QString(), chyba);
            return false;
        }
    }
    TfmImportCSVPruv *wizard = CreateForm<TfmImportCSVPruv>();
    // The lambda holds references to local variables, so it has to be run within this call and
    // must not be kept for later.
    const int result =
        SpustPruvodce(wizard, [&] { wizard->Nastav(QFileInfo(fileName).fileName(), text, table, volba); });
    if (result != mrOk)
        return false;
    if (MsgQuestion(QString(),
                    QStringLiteral("Doporučujeme provést údržbu dat po každém importu dat.\n\nChcete provést "
                                   "údržbu dat?"),
                    mb::YESNO | mb::ICONQUESTION) == IDYES) {
        // Maintenance goes through the main window when there is one; without it the system's
        // provider is called directly.
        if (TfmMain *hlavni = TfmMain::Instance())
            hlavni->SpustUdrzbu();
        else
            SystemApp().Providers().Maintenance().Udrzba();
    }
    return true;
}
