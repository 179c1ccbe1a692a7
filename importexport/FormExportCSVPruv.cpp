/*
 * Takes the user through the export of a data set to a CSV file: the fields and their order, the
 * quoting, the records, the target file and the run with its progress. Nastav makes one entry for
 * each field in m_udaje, loads the stored settings over the defaults and fills the list. The list
 * may show just a part of the entries, so each item carries the index of its own; ticks and drags
 * are written back through it. NextStep checks the settings and exports the ticked rows in the
 * list's order. The settings are stored when the form is destroyed.
 */
#include "importexport/FormExportCSVPruv.h"

#include "forms/FormsHost.h"
#include "lib/AskValue.h"
#include "lib/ControlHelpers.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "lib/IniFiles.h"
#include "lib/MarkedRows.h"
#include "lib/MessageBoxes.h"
#include "lib/RecordKeys.h"
#include "lib/WaitCursor.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "platform/ui/DialogService.h"
#include "system/DmAbs.h"
#include "system/DmG.h"

#include "ui_FormExportCSVPruv.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLayout>

#include <algorithm>

namespace {

const QString kUlozeno = QStringLiteral("Export dat byl proveden.");

// Whether the dictionary of the global data module counts the table's field as a visible one
// for the open unit's kind of book-keeping. Without the global data (a table outside the
// program's data) there is no dictionary and every field counts.
bool ViditelnyVeSlovniku(const TTable *table, const TField *field) {
    // The order of the conditions matters: the search places the dictionary on the field's row,
    // and the two tests after it read that row. A field the dictionary does not know counts as not
    // visible.
    TdmG *g = GlobalDataModule();
    if (!g)
        return true;
    return g->NajdiMetadataPole(table->TableName(), field->FieldName()) && g->PoleProTypUcetnictvi() &&
           g->taFields->FieldByName(QStringLiteral("Visible"))->AsBoolean();
}

// The role under which a list item keeps the index of its entry in m_udaje. The row number cannot
// serve, because the list leaves entries out and groups the rest by kind.
constexpr int kEntryRole = Qt::UserRole + 1;

} // namespace

bool TCSVUdajInfo::Calculated() const {
    return Field && Field->FieldKind() == fkCalculated;
}

TfmExportCSVPruv::TfmExportCSVPruv(QWidget *parent)
    : TfmAbsCsvPruv(QStringLiteral("Opravdu chcete přerušit export dat?"), parent),
      m_ui(std::make_unique<Ui::fmExportCSVPruv>()) {
    setObjectName(QStringLiteral("fmExportCSVPruv"));
    setWindowTitle(QStringLiteral("Export dat"));
    SetBaseCaption(windowTitle());
}

TfmExportCSVPruv::~TfmExportCSVPruv() = default;

void TfmExportCSVPruv::SetupDesign() {
    // The base goes first, as the page is put into the layout of its paMain().
    TfmAbsCsvPruv::SetupDesign();
    auto *page = new QWidget(paMain());
    m_ui->setupUi(page);
    paMain()->layout()->addWidget(page);
    m_ui->pbExport->hide();
    csv::NaplnZnaky(m_ui->cbSeparator, m_ui->cbDelimiter);
    Ui::fmExportCSVPruv &ui = *m_ui;
    // itemChanged also comes from setData and setCheckState in code, so m_plnim keeps the filling
    // of the list from being taken for the user's clicks.
    connect(ui.lbUdaje, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (!m_plnim)
            lbUdajeClickCheck(item);
    });
    // A drag moves the item with its tick; the entries follow the list's order.
    connect(ui.lbUdaje->model(), &QAbstractItemModel::rowsMoved, this, [this] {
        if (!m_plnim)
            PrevezmiPoradi();
    });
    // clicked is not sent by setChecked, so loading the stored settings does not fill the list
    // halfway through.
    connect(ui.ckShowVypoctene, &QCheckBox::clicked, this, [this] { ckShowClick(); });
    connect(ui.ckShowSystemove, &QCheckBox::clicked, this, [this] { ckShowClick(); });
    connect(ui.btOznacitVse, &QPushButton::clicked, this, [this] { btOznacitVseClick(); });
    connect(ui.btFmtOutlook, &QPushButton::clicked, this, [this] { btFmtOutlookClick(); });
    connect(ui.btFmtExcel, &QPushButton::clicked, this, [this] { btFmtExcelClick(); });
}

void TfmExportCSVPruv::Nastav(TDataSet *dataSet, TFDBGrid *grid, const TVolbaCSV &volba) {
    m_dataSet = dataSet;
    m_grid = grid;
    setWindowTitle(QStringLiteral("Export dat %1").arg(GetDataSetCaption(dataSet)));
    SetBaseCaption(windowTitle());
    // A data set that is not a TTable has no dictionary to ask, so all its fields count as
    // visible.
    const auto *table = qobject_cast<const TTable *>(dataSet);
    m_udaje.clear();
    for (TField *field : dataSet->Fields()) {
        TCSVUdajInfo info;
        info.Field = field;
        info.Visible = !table || ViditelnyVeSlovniku(table, field);
        m_udaje.push_back(info);
    }
    m_ui->ckDisconnectMaster->setText(volba.caption);
    m_ui->ckDisconnectMaster->setToolTip(volba.hint);
    m_ui->ckDisconnectMaster->setVisible(!volba.caption.isEmpty());
    m_povinne = volba.required;
    // Needs m_udaje and m_povinne filled, and has to come before the checks below, because a
    // stored choice need not fit the data set as it is now.
    NactiNastaveni();
    auto *ftable = qobject_cast<TFTable *>(dataSet);
    const bool oznacene = ftable && ftable->MarkedRows() && ftable->MarkedRows()->Count() > 0;
    // A radio button of a group is unchecked by checking another one.
    m_ui->rbOznacene->setEnabled(oznacene);
    m_ui->rbPodleFiltru->setEnabled(dataSet->Filtered());
    // A choice that is not available now gives way to all records: with "marked" stored and no row
    // marked, rbVsechny is checked. The same happens when nothing was stored.
    if ((!oznacene && m_ui->rbOznacene->isChecked()) ||
        (!dataSet->Filtered() && m_ui->rbPodleFiltru->isChecked()) ||
        (!m_ui->rbOznacene->isChecked() && !m_ui->rbPodleFiltru->isChecked()))
        m_ui->rbVsechny->setChecked(true);
    if (!m_ui->rbDelimOnText->isChecked() && !m_ui->rbDelimAll->isChecked())
        m_ui->rbDelimNone->setChecked(true);
    // NextStep reads this box even while it is hidden, so an option that is not offered must not
    // stay checked.
    if (volba.caption.isEmpty())
        m_ui->ckDisconnectMaster->setChecked(false);
    const bool vypoctene =
        std::any_of(m_udaje.begin(), m_udaje.end(), [](auto &u) { return u.Calculated(); });
    const bool systemove = std::any_of(m_udaje.begin(), m_udaje.end(), [](auto &u) { return u.System(); });
    m_ui->ckShowVypoctene->setEnabled(vypoctene);
    m_ui->ckShowSystemove->setEnabled(systemove);
    m_ui->laZobrazit->setEnabled(vypoctene || systemove);
    // Until this is set UlozNastaveni writes nothing, so a wizard that ends before it was filled
    // does not overwrite the stored settings with its initial controls.
    m_nastaveno = true;
    NaplnSeznam();
    UpdateControls();
}

// Works out the defaults first and then lets the stored values override them one by one. A field
// that is not in the settings file yet, such as one added to the table later, thus gets its
// proposal and not a plain false.
void TfmExportCSVPruv::NactiNastaveni() {
    const QString name = SouborNastaveni();
    const QString slozka = FormsHost().Settings().DirIE();
    m_soubor = csv::VychoziSoubor(slozka, m_dataSet);
    const QString listSep = csv::SeparatorPosty();
    m_ui->cbSeparator->setCurrentText(listSep);
    m_ui->cbDelimiter->setCurrentText(QStringLiteral("\""));
    // The fields an import of the table cannot do without (its keys, the link to its master,
    // those its records need and those the window requires) go with the stored fields the grid
    // shows, so that the file of an export with the proposed fields comes back.
    std::vector<TField *> potrebne;
    // The stored fields the table's save derives: never proposed, even where the grid shows them.
    QStringList odvozene;
    // For a data set that is not a TTable both lists stay empty, and the proposal rests on
    // m_povinne and the grid.
    if (auto *table = qobject_cast<TTable *>(m_dataSet)) {
        GetUniqueIndexFields(table, potrebne);
        std::vector<TField *> vazby;
        GetMasterLinkFields(table, vazby);
        // The same field may come in more than once; this does no harm, as the vector is just
        // searched.
        potrebne.insert(potrebne.end(), vazby.begin(), vazby.end());
        if (TdmAbs *modul = DataModuleOf(table)) {
            // A name the table has no field for is passed over.
            for (const QString &name : modul->ImportRequiredFields(table))
                if (TField *field = table->FindField(name))
                    potrebne.push_back(field);
            // Every stored field its save does not derive, so that a record comes back whole.
            if (modul->ExportsStoredFields(table, odvozene))
                for (TField *field : table->Fields())
                    if (field->FieldKind() == fkData &&
                        !odvozene.contains(field->FieldName(), Qt::CaseInsensitive))
                        potrebne.push_back(field);
        }
    }
    bool potrebneSystemove = false;
    // Proposes one field, the strongest rule first: a needed field is in, even when it is derived;
    // a field that is not stored, or is derived, is out; the rest follow the grid, or are in when
    // there is no grid. It also notes whether a needed field is a system one, so it has to be
    // called for all the entries before potrebneSystemove is read.
    const auto vychozi = [&](TCSVUdajInfo &u) {
        const bool potrebny = std::find(potrebne.begin(), potrebne.end(), u.Field) != potrebne.end() ||
                              m_povinne.contains(u.Field->FieldName(), Qt::CaseInsensitive);
        if (potrebny && u.System())
            potrebneSystemove = true;
        if (potrebny)
            return true;
        // A calculated or looked-up column of the grid is the table's own value shown another
        // way: an import cannot write it, and its caption may be a stored field's.
        if (u.Field->FieldKind() != fkData || odvozene.contains(u.Field->FieldName(), Qt::CaseInsensitive))
            return false;
        return m_grid ? csv::GridShowsField(u.Field, m_grid) : true;
    };
    // Without a settings file the proposals stand. The radio buttons are left to Nastav, which
    // also clears the master box when the caller gave it no caption.
    if (name.isEmpty()) {
        for (TCSVUdajInfo &u : m_udaje)
            u.Selected = vychozi(u);
        m_ui->ckShowSystemove->setChecked(potrebneSystemove);
        m_ui->ckDisconnectMaster->setChecked(true);
        return;
    }
    TExIniFile ini(name);
    // The sections are named after the data set's object name, so data sets of different names
    // keep separate settings: one section for the controls, one for the fields.
    const QString sekce = csv::SekceNastaveni(m_dataSet->objectName());
    const QString udaje = csv::SekceUdaju(m_dataSet->objectName());
    m_soubor = ini.ReadString(sekce, QStringLiteral("Soubor"), m_soubor);
    m_ui->ckShowVypoctene->setChecked(ini.ReadBool(sekce, QStringLiteral("ckShowVypoctene"), false));
    // The proposal is an argument and so is worked out even where a stored value wins. That makes
    // potrebneSystemove complete for the read that follows, and this loop must stay ahead of it.
    for (TCSVUdajInfo &u : m_udaje)
        u.Selected = ini.ReadBool(udaje, u.Field->FieldName(), vychozi(u));
    m_ui->ckShowSystemove->setChecked(
        ini.ReadBool(sekce, QStringLiteral("ckShowSystemove"), potrebneSystemove));
    m_ui->cbSeparator->setCurrentText(ini.ReadString(sekce, QStringLiteral("cbSeparator"), listSep));
    m_ui->cbDelimiter->setCurrentText(
        ini.ReadString(sekce, QStringLiteral("cbDelimiter"), QStringLiteral("\"")));
    // Qt does not let setChecked(false) clear the checked button of an exclusive group, so reading
    // false for all of a group leaves its present choice; a true one switches the others off.
    for (QRadioButton *rb : {m_ui->rbDelimNone, m_ui->rbDelimOnText, m_ui->rbDelimAll, m_ui->rbOznacene,
                             m_ui->rbPodleFiltru, m_ui->rbVsechny})
        rb->setChecked(ini.ReadBool(sekce, rb->objectName(), false));
    m_ui->ckDisconnectMaster->setChecked(ini.ReadBool(sekce, QStringLiteral("ckDisconnectMaster"), true));
}

// The counterpart of NactiNastaveni: sections, keys and the list of radio buttons must stay the
// same in both, or a setting is written and never found again.
void TfmExportCSVPruv::UlozNastaveni() {
    const QString name = SouborNastaveni();
    if (!m_nastaveno || name.isEmpty())
        return;
    TExIniFile ini(name);
    const QString sekce = csv::SekceNastaveni(m_dataSet->objectName());
    const QString udaje = csv::SekceUdaju(m_dataSet->objectName());
    ini.WriteString(sekce, QStringLiteral("Soubor"), m_soubor);
    ini.WriteBool(sekce, QStringLiteral("ckShowVypoctene"), m_ui->ckShowVypoctene->isChecked());
    ini.WriteBool(sekce, QStringLiteral("ckShowSystemove"), m_ui->ckShowSystemove->isChecked());
    // Goes over the entries and not the list, so the choice of fields that are not shown just now
    // is stored too.
    for (const TCSVUdajInfo &u : m_udaje)
        ini.WriteBool(udaje, u.Field->FieldName(), u.Selected);
    ini.WriteString(sekce, QStringLiteral("cbSeparator"), m_ui->cbSeparator->currentText());
    ini.WriteString(sekce, QStringLiteral("cbDelimiter"), m_ui->cbDelimiter->currentText());
    for (QRadioButton *rb : {m_ui->rbDelimNone, m_ui->rbDelimOnText, m_ui->rbDelimAll, m_ui->rbOznacene,
                             m_ui->rbPodleFiltru, m_ui->rbVsechny})
        ini.WriteBool(sekce, rb->objectName(), rb->isChecked());
    ini.WriteBool(sekce, QStringLiteral("ckDisconnectMaster"), m_ui->ckDisconnectMaster->isChecked());
    ini.UpdateFile();
}

void TfmExportCSVPruv::FormDestroy() {
    // Stored ahead of the base's own clean-up. The data set and its fields must still exist here,
    // as their names serve as the section and the keys.
    UlozNastaveni();
    TfmAbsCsvPruv::FormDestroy();
}

void TfmExportCSVPruv::LoadFromIni(TExIniFile &ini) {
    TfmAbsCsvPruv::LoadFromIni(ini);
    // The number comes from a file and may not fit: with two pages a stored 5 opens the second, a
    // negative one the first.
    const int page = ini.ReadInteger(GetIniSection(), QStringLiteral("PageControl1"), 0);
    m_ui->PageControl1->setCurrentIndex(std::clamp(page, 0, m_ui->PageControl1->count() - 1));
}

void TfmExportCSVPruv::SaveToIni(TExIniFile &ini) {
    TfmAbsCsvPruv::SaveToIni(ini);
    ini.WriteInteger(GetIniSection(), QStringLiteral("PageControl1"), m_ui->PageControl1->currentIndex());
}

// Rebuilds the list in groups, each in the order of m_udaje: the visible fields that are not
// calculated, then on request the calculated ones and the system ones. The ticks come from
// Selected, so they survive the rebuilding.
void TfmExportCSVPruv::NaplnSeznam() {
    QListWidget *list = m_ui->lbUdaje;
    // clear() loses the current row, so its number is kept; after a change of the groups it may
    // stand for another field.
    const int current = list->currentRow();
    m_plnim = true;
    list->clear();
    const QColor vypocet = CalcColor().isValid() ? CalcColor() : QColor(Qt::darkBlue);
    // The test is a plain function pointer, so the lambdas passed in cannot capture anything.
    const auto pridej = [&](bool (*druh)(const TCSVUdajInfo &)) {
        for (std::size_t i = 0; i < m_udaje.size(); ++i) {
            const TCSVUdajInfo &u = m_udaje[i];
            if (!druh(u))
                continue;
            auto *item = new QListWidgetItem(u.Field->DisplayLabel(), list);
            item->setData(kEntryRole, int(i));
            // Dropping onto an item is not enabled, so a dragged row goes between two others and
            // does not replace one.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                           Qt::ItemIsDragEnabled);
            item->setCheckState(u.Selected ? Qt::Checked : Qt::Unchecked);
            // The calculated colour has precedence: a field that is both calculated and a system
            // one is not red.
            if (u.Calculated())
                item->setForeground(vypocet);
            else if (u.System())
                item->setForeground(QColor(Qt::red));
        }
    };
    pridej([](const TCSVUdajInfo &u) { return u.Visible && !u.Calculated(); });
    if (m_ui->ckShowVypoctene->isChecked())
        pridej([](const TCSVUdajInfo &u) { return u.Calculated(); });
    if (m_ui->ckShowSystemove->isChecked())
        pridej([](const TCSVUdajInfo &u) { return u.System(); });
    m_plnim = false;
    // An empty list would give the clamp an upper bound of -1. Otherwise the old row 7 in a list
    // of 5 becomes 4, and -1, no row, becomes 0.
    if (list->count() > 0)
        list->setCurrentRow(std::clamp(current, 0, list->count() - 1));
}

// Carries a drag over to m_udaje without moving the entries that are not shown. With entries A B C
// D and B hidden the list holds 0, 2, 3; dragging D to the top gives 3, 0, 2. The places sorted
// are 0, 2, 3, so D goes to 0, A to 2 and C to 3, and the result is D B A C.
void TfmExportCSVPruv::PrevezmiPoradi() {
    std::vector<int> vSeznamu;
    for (int row = 0; row < m_ui->lbUdaje->count(); ++row)
        vSeznamu.push_back(m_ui->lbUdaje->item(row)->data(kEntryRole).toInt());
    std::vector<int> mista = vSeznamu;
    std::sort(mista.begin(), mista.end());
    // The new order is built in a copy, because places yet to be read would otherwise be
    // overwritten.
    std::vector<TCSVUdajInfo> udaje = m_udaje;
    for (std::size_t i = 0; i < mista.size(); ++i)
        udaje[std::size_t(mista[i])] = m_udaje[std::size_t(vSeznamu[i])];
    m_udaje = udaje;
    // The items get the indexes of their new places, in rising order down the list. setData sends
    // itemChanged, hence the guard.
    m_plnim = true;
    for (std::size_t i = 0; i < mista.size(); ++i)
        m_ui->lbUdaje->item(int(i))->setData(kEntryRole, mista[i]);
    m_plnim = false;
}

// The order of the rows is the order of the columns. The ticks of the list decide, so an entry
// that is not shown is not among the fields even when its Selected is true.
std::vector<TField *> TfmExportCSVPruv::VybranaPole() const {
    std::vector<TField *> fields;
    for (int row = 0; row < m_ui->lbUdaje->count(); ++row) {
        const QListWidgetItem *item = m_ui->lbUdaje->item(row);
        if (item->checkState() == Qt::Checked)
            fields.push_back(m_udaje[std::size_t(item->data(kEntryRole).toInt())].Field);
    }
    return fields;
}

// The index comes from the item, as its row may differ from its place in m_udaje.
void TfmExportCSVPruv::lbUdajeClickCheck(QListWidgetItem *item) {
    m_udaje[std::size_t(item->data(kEntryRole).toInt())].Selected = item->checkState() == Qt::Checked;
    UpdateControls();
}

void TfmExportCSVPruv::ckShowClick() {
    NaplnSeznam();
    UpdateControls();
}

// Ticks all rows unless all are ticked already, and then clears them: with 3 of 5 ticked all 5
// become ticked, and the next click clears them. Entries that are not shown keep their state.
void TfmExportCSVPruv::btOznacitVseClick() {
    bool vse = true;
    for (int row = 0; row < m_ui->lbUdaje->count(); ++row)
        vse = vse && m_ui->lbUdaje->item(row)->checkState() == Qt::Checked;
    for (int row = 0; row < m_ui->lbUdaje->count(); ++row)
        m_ui->lbUdaje->item(row)->setCheckState(vse ? Qt::Unchecked : Qt::Checked);
    UpdateControls();
}

// Sets the same as btFmtExcelClick except for the separator, which comes from SeparatorPosty()
// here and from SeparatorTabulky() there.
void TfmExportCSVPruv::btFmtOutlookClick() {
    m_ui->cbSeparator->setCurrentText(csv::SeparatorPosty());
    m_ui->cbDelimiter->setCurrentText(QStringLiteral("\""));
    m_ui->rbDelimNone->setChecked(true);
}

void TfmExportCSVPruv::btFmtExcelClick() {
    m_ui->cbSeparator->setCurrentText(csv::SeparatorTabulky());
    m_ui->cbDelimiter->setCurrentText(QStringLiteral("\""));
    m_ui->rbDelimNone->setChecked(true);
}

void TfmExportCSVPruv::UpdateControls() {
    int zaskrtnute = 0;
    for (int row = 0; row < m_ui->lbUdaje->count(); ++row)
        zaskrtnute += m_ui->lbUdaje->item(row)->checkState() == Qt::Checked;
    // An empty list does not count as fully ticked, so the button then offers ticking.
    const bool vse = zaskrtnute > 0 && zaskrtnute == m_ui->lbUdaje->count();
    m_ui->btOznacitVse->setText(vse ? QStringLiteral("Zrušit v&še") : QStringLiteral("Označit v&še"));
    // The next step needs at least one ticked field and no export under way.
    bibDalsi()->setEnabled(zaskrtnute > 0 && !m_prubeh.Bezi());
}

// The master link and key fields left out of the export are offered before it runs.
void TfmExportCSVPruv::NabidniVazby() {
    auto *table = qobject_cast<TTable *>(m_dataSet);
    // With the master detached the file may hold records of several masters, and the link fields
    // tell which one a record belongs to. Without that option, or for a data set that is no table,
    // nothing is asked.
    if (!m_ui->ckDisconnectMaster->isChecked() || !table)
        return;
    std::vector<TField *> vazby;
    GetMasterLinkFields(table, vazby);
    std::vector<TField *> klic;
    GetPrimaryKeyFields(table, klic);
    // A key field that is also a link field is added once, so the question does not name it twice.
    for (TField *f : klic)
        if (std::find(vazby.begin(), vazby.end(), f) == vazby.end())
            vazby.push_back(f);
    QStringList popisky;
    // These point into m_udaje and hold only while the vector is not replaced, as PrevezmiPoradi
    // does.
    std::vector<TCSVUdajInfo *> chybi;
    for (TField *f : vazby)
        for (TCSVUdajInfo &u : m_udaje)
            if (u.Field == f && !u.Selected) {
                chybi.push_back(&u);
                popisky << f->DisplayLabel();
            }
    if (!chybi.empty() &&
        MsgQuestion(QString(),
                    QStringLiteral("Doporučujeme exportovat vazební údaje k nadřízenému záznamu.\n\nChcete "
                                   "exportovat i vazební údaje (%1)?")
                        .arg(popisky.join(u',')),
                    mb::YESNO | mb::ICONQUESTION) == IDYES) {
        for (TCSVUdajInfo *u : chybi)
            u->Selected = true;
        NaplnSeznam();
    }
}

// The import finds a column's field by its caption: two ticked fields of one caption would both
// be read into the first of them. The user is told which and keeps one.
bool TfmExportCSVPruv::SloupceRozlisitelne() {
    // The ticked rows of the list, by their place in it.
    std::vector<std::pair<int, const TField *>> pole;
    for (int row = 0; row < m_ui->lbUdaje->count(); ++row) {
        const QListWidgetItem *item = m_ui->lbUdaje->item(row);
        if (item->checkState() == Qt::Checked)
            pole.emplace_back(row + 1, m_udaje[std::size_t(item->data(kEntryRole).toInt())].Field);
    }
    // Compares each pair once and stops at the first clash, so with three equal captions the user
    // hears of the first two and of the rest on the next try. Places are counted from 1 for the
    // message: rows 0 and 3 are named as 1. and 4.
    for (std::size_t i = 0; i < pole.size(); ++i)
        for (std::size_t j = i + 1; j < pole.size(); ++j) {
            const QString popisek = pole[i].second->DisplayLabel();
            if (popisek != pole[j].second->DisplayLabel())
                continue;
            MsgError(QString(), QStringLiteral("Označené údaje %1. a %2. v seznamu mají stejný název „%3“, "
                                               "import by je nerozlišil a oba by načetl do prvního z nich. "
                                               "Ponechte označený jen jeden z nich.")
                                    .arg(pole[i].first)
                                    .arg(pole[j].first)
                                    .arg(popisek));
            return false;
        }
    return true;
}

// The file the user chooses to export into, an old one of the name deleted; empty when none.
QString TfmExportCSVPruv::VyberSoubor() {
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("sdExport"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without an extension gets this one: "data" becomes "data.csv".
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.setNameFilters(csv::FiltryDialogu(csv::FiltrSouboru));
    // The last file, or the default one, supplies both the folder and the name to start from.
    const QFileInfo navrh(m_soubor);
    if (!m_soubor.isEmpty() && !navrh.path().isEmpty())
        dialog.setDirectory(navrh.path());
    // A name with an asterisk is a mask and not a file, so just its folder is used.
    if (!navrh.fileName().contains(u'*'))
        dialog.selectFile(navrh.fileName());
    if (DialogService::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString soubor = dialog.selectedFiles().constFirst();
    // Remembered before the old file is deleted, so the same choice is proposed again when the
    // deletion fails.
    m_soubor = soubor;
    FormsHost().Settings().SetDirIE(QFileInfo(soubor).absolutePath());
    // A file that cannot be deleted, for instance because another program holds it open, ends like
    // a cancelled dialog: the empty result sends NextStep back with the wizard open.
    if (QFile::exists(soubor) && !QFile::remove(soubor)) {
        MsgError(QString(), QStringLiteral("Chyba při mazání souboru %1").arg(soubor));
        return QString();
    }
    return soubor;
}

// Runs the checks that need no file first, then locks the pages, asks for the file and exports. A
// refusal on the way leaves the wizard open with its settings, so the user can correct them and go
// on.
void TfmExportCSVPruv::NextStep() {
    const QString delimBox = m_ui->cbDelimiter->currentText();
    if (delimBox.isEmpty()) {
        MsgError(QString(), QStringLiteral("Zadejte jiný znak jako omezovač hodnot."));
        return;
    }
    csv::TExportVolby volby;
    volby.Delimiter = csv::Delimiter(delimBox);
    volby.Separator = csv::ExportSeparator(m_ui->cbSeparator->currentText());
    // The converted characters are compared, not the texts of the boxes, since it is these that
    // the export writes. If they were equal, the end of a value could not be told from the end of
    // its quoting.
    if (volby.Separator == volby.Delimiter) {
        MsgError(QString(), QStringLiteral("Zadejte různé znaky pro omezovač a oddělovač hodnot."));
        return;
    }
    // Comes before the check of the captions, as it may tick further fields that bring in an equal
    // caption.
    NabidniVazby();
    if (!SloupceRozlisitelne())
        return;
    // The last branch also covers the case of no button checked: quoting where needed, and below
    // it all records.
    volby.Omezeni = m_ui->rbDelimAll->isChecked()      ? csv::TOmezeni::Vsude
                    : m_ui->rbDelimOnText->isChecked() ? csv::TOmezeni::NaTexty
                                                       : csv::TOmezeni::Nutne;
    volby.Zaznamy = m_ui->rbOznacene->isChecked()      ? csv::TZaznamy::Oznacene
                    : m_ui->rbPodleFiltru->isChecked() ? csv::TZaznamy::PodleFiltru
                                                       : csv::TZaznamy::Vsechny;
    volby.OdpojitMaster = m_ui->ckDisconnectMaster->isChecked();

    // The pages stay locked from the file dialog to the end of the run, so that the fields and
    // settings do not change under the export. A return added after this point has to call povol,
    // or they stay locked.
    bibDalsi()->setEnabled(false);
    m_ui->tsUdaje->setEnabled(false);
    m_ui->tsNastaveni->setEnabled(false);
    const auto povol = [this] {
        m_ui->tsUdaje->setEnabled(true);
        m_ui->tsNastaveni->setEnabled(true);
        UpdateControls();
    };

    const QString soubor = VyberSoubor();
    if (soubor.isEmpty())
        return povol();

    QString chyba;
    bool ok = false;
    {
        auto *ftable = qobject_cast<TFTable *>(m_dataSet);
        // The number of steps for the progress bar: the marked rows when they are exported,
        // otherwise the data set's record count.
        const int pocet = volby.Zaznamy == csv::TZaznamy::Oznacene && ftable ? ftable->MarkedRows()->Count()
                                                                             : m_dataSet->RecordCount();
        m_prubeh.Zacni(m_ui->pbExport, pocet);
        // Lives to the end of the inner block, so the wait cursor is gone before a message box
        // opens.
        WaitCursor wait;
        ok = csv::ExportujDataSet(m_dataSet, VybranaPole(), soubor, volby, chyba, &m_prubeh);
        m_prubeh.Skonci();
    }
    // Has to follow Skonci(), because UpdateControls enables the next button only when Bezi() is
    // false.
    povol();
    // A failure is reported ahead of an interruption. Both keep the wizard open for another try; a
    // finished export closes it with mrOk.
    if (!ok) {
        MsgError(QString(), chyba);
        return;
    }
    if (m_prubeh.Preruseno()) {
        MsgInfo(QString(), QStringLiteral("Export dat nebyl dokončen."));
        return;
    }
    MsgInfo(QString(), kUlozeno);
    CloseWizard(mrOk);
}

void csv::SpustExportCSV(QWidget *, TDataSet *dataSet, TFDBGrid *grid, const TVolbaCSV &volba) {
    if (!dataSet)
        return;
    TfmExportCSVPruv *wizard = CreateForm<TfmExportCSVPruv>();
    // The filling is handed over as a function that refers to the arguments of this call, so it
    // must have run by the time SpustPruvodce returns.
    SpustPruvodce(wizard, [&] { wizard->Nastav(dataSet, grid, volba); });
}
