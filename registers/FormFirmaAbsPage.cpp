/*
 * Gives a settings page its working copy of the open unit, its control binding, rights, look-up
 * labels, grid widths and save helpers. The constructor clones the current unit into m_firma, and
 * UlozFirmu later writes that copy back if it differs. RefreshData raises m_loading around
 * LoadPage, so control changes caused by loading do not reach StorePageInput. The save helpers
 * answer with a bool and show errors themselves, which lets a caller stop at the first false.
 */
#include "registers/FormFirmaAbsPage.h"

#include "forms/FormsHost.h"
#include "lib/DBControls.h"
#include "lib/DataSetUtils.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "lib/StdControls.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TTable.h"
#include "platform/ui/FieldDataLink.h"
#include "registers/FormFirmaNastaveni.h"
#include "system/AccessRights.h"
#include "system/AgendaHelpers.h"
#include "system/DmG.h"
#include "system/Firmy.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"
#include "system/Users.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace {

// The containers the right walks into without disabling them.
bool IsPanel(const QWidget *w) {
    // Class names are compared exactly because a cast would match too much: each control is a
    // QWidget, and a QLabel is also a QFrame.
    const char *name = w->metaObject()->className();
    return qstrcmp(name, "QWidget") == 0 || qstrcmp(name, "QFrame") == 0 || qstrcmp(name, "QGroupBox") == 0 ||
           qobject_cast<const QScrollArea *>(w);
}

// Walks down through panels and switches the controls in them. A grid becomes read-only instead of
// disabled, so its rows can still be scrolled and read without the right to change them.
void EnableTree(QWidget *parent, bool enable) {
    for (QObject *child : parent->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || w->isWindow())
            continue;
        if (auto *grid = qobject_cast<TFDBGrid *>(w)) {
            grid->SetReadOnly(!enable);
        } else if (IsPanel(w)) {
            EnableTree(w, enable);
        } else {
            w->setEnabled(enable);
        }
    }
}

} // namespace

// With no unit open m_firma stays null, which FirmaZmenena and UlozFirmu both test for.
TfmFirmaAbsPage::TfmFirmaAbsPage(QWidget *parent) : TfmAbsPage(parent) {
    if (TBoFirma *firma = AktualniFirma())
        m_firma = firma->CloneFirma();
}

TfmFirmaAbsPage::~TfmFirmaAbsPage() = default;

QWidget *TfmFirmaAbsPage::PageContents() const {
    return sbAllPage()->widget();
}

// The page must take the name before the contents are renamed. LoadSettings and SaveSettings build
// their section names from it, so a changed name would lose the stored widths.
void TfmFirmaAbsPage::AfterPageUi(QWidget *contents) {
    // The design's root names the page; the carrier keeps its own name.
    setObjectName(contents->objectName());
    contents->setObjectName(QStringLiteral("sbAllPageContents"));
    // Keeps the contents from being squeezed below the designed size; a smaller window scrolls
    // instead.
    contents->setMinimumSize(contents->size());
}

void TfmFirmaAbsPage::BindPageControls(const std::vector<TDataSource *> &sources) {
    BindDataControls(PageContents(), sources);
}

// Null when the application is not set up or no unit is open, so callers have to test the result.
TBoFirma *TfmFirmaAbsPage::AktualniFirma() {
    if (!HasSystemApp() || !IsFirmaOpen())
        return nullptr;
    return SystemApp().Providers().UnitData().CurrentFirma();
}

// ---- loading and rights ------------------------------------------------------------------------

void TfmFirmaAbsPage::RefreshData() {
    // The destructor lowers the flag even if LoadPage throws; a flag left raised would make the
    // page ignore all later input.
    struct Loading {
        bool &flag;
        explicit Loading(bool &f) : flag(f) { flag = true; }
        ~Loading() { flag = false; }
    } loading(m_loading);
    LoadPage();
}

void TfmFirmaAbsPage::OnInputControlChange() {
    if (!m_loading)
        StorePageInput();
}

qint32 TfmFirmaAbsPage::EntitaPrava() const {
    return EntitaNastaveniFirmy;
}

// An entity missing from the tree counts as no right, which leaves the page locked.
bool TfmFirmaAbsPage::MaPravoZmenit() const {
    const TAccessEntity *entity = EntityTree().FindById(EntitaPrava());
    return entity && FormsHost().HasRight(*entity, RightZmenit);
}

void TfmFirmaAbsPage::AccessChanged() {
    TfmAbsPage::AccessChanged();
    EnableControls(MaPravoZmenit());
}

void TfmFirmaAbsPage::EnableControls(bool enable) {
    EnableTree(PageContents(), enable);
}

// The focus chain is a ring through the whole window, so widgets outside the page are skipped and
// the walk ends on coming back to the contents.
QWidget *TfmFirmaAbsPage::FirstControl() const {
    QWidget *contents = PageContents();
    for (QWidget *w = contents->nextInFocusChain(); w && w != contents; w = w->nextInFocusChain())
        if (contents->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
            return w;
    return nullptr;
}

// ---- the field dictionary ----------------------------------------------------------------------

void TfmFirmaAbsPage::ApplyFieldMetadata() {
    TFormsHost &host = FormsHost();
    // Lookup marks: a field has a lookup when its register window can be found.
    std::vector<TDataSource *> sources;
    CollectDataSources(sources);
    for (TDataSource *source : sources) {
        TDataSet *ds = source->DataSet();
        if (!ds)
            continue;
        for (TField *field : ds->Fields()) {
            // A nonzero tag marks a candidate for a look-up. It stays, as 1, only if the register
            // window is found, and the label pass below relies on that, so this loop must run
            // first.
            if (field->Tag() == 0)
                continue;
            QString formClass, keyFields;
            bool known = false;
            if (host.LookupPole(field, formClass, keyFields) && !formClass.isEmpty()) {
                if (formClass == u"IDE")
                    known = true;
                else
                    host.FindAgendaForm(formClass, false, nullptr, &known);
            }
            field->SetTag(known ? 1 : 0);
        }
    }
    for (QWidget *w : PageContents()->findChildren<QWidget *>()) {
        if (auto *label = qobject_cast<TFLabel *>(w)) {
            auto *edit = qobject_cast<TFDBEdit *>(label->FocusControl());
            if (!edit)
                continue;
            TField *field = edit->DataLink().Field();
            // A label already in look-up mode keeps it whatever the tag says.
            if (!label->LkpMode() && field && field->Tag() == 1)
                label->SetLkpMode(true);
            if (label->LkpMode())
                MakeLookupLabel(label);
        } else if (auto *grid = qobject_cast<TFDBGrid *>(w)) {
            KeepDictionaryColumns(grid);
        } else if (auto *data = dynamic_cast<TFDataControl *>(w)) {
            TField *field = data->DataLink().Field();
            if (!field)
                continue;
            w->setToolTip(host.NapovedaPole(field));
            const bool ro = host.PoleJenProCteni(field);
            if (auto *edit = qobject_cast<TFDBEdit *>(w))
                edit->SetReadOnly(ro);
            else if (auto *box = qobject_cast<TFDBCheckBox *>(w))
                box->SetReadOnly(ro);
            else if (auto *group = qobject_cast<TFDBRadioGroup *>(w))
                group->SetReadOnly(ro);
            if (ro) {
                QPalette p = w->palette();
                p.setColor(QPalette::Text, ReadOnlyFontColor());
                p.setColor(QPalette::WindowText, ReadOnlyFontColor());
                w->setPalette(p);
            }
        }
    }
}

void TfmFirmaAbsPage::MakeLookupLabel(QLabel *label) {
    label->setToolTip(QStringLiteral("Klepnutí otevře seznam"));
    label->setCursor(Qt::PointingHandCursor);
    // Metadata may be applied repeatedly; the list keeps the filter from being installed again.
    if (!m_lookupLabels.contains(label)) {
        m_lookupLabels << label;
        label->installEventFilter(this);
    }
}

bool TfmFirmaAbsPage::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonRelease)
        if (auto *label = qobject_cast<QLabel *>(watched); label && m_lookupLabels.contains(label)) {
            QWidget *control = label->buddy();
            // A control that cannot take the focus leaves the click without effect.
            if (!m_nastaveni || !control || !control->isEnabled() || !control->isVisible() ||
                control->focusPolicy() == Qt::NoFocus)
                return true;
            // The focus has to move first, because the list is opened for the active control.
            control->setFocus();
            // Guarded because an exception must not travel out through Qt's event delivery.
            RunGuarded([this] { m_nastaveni->OpenListForActiveControl(); });
            return true;
        }
    return TfmAbsPage::eventFilter(watched, event);
}

// ---- grid column widths --------------------------------------------------------------------------

void TfmFirmaAbsPage::LoadSettings() {
    const QString file = GetUserIniFileName();
    if (file.isEmpty())
        return;
    TExIniFile ini(file);
    for (TFDBGrid *grid : PageContents()->findChildren<TFDBGrid *>()) {
        const QString section = objectName() + u'.' + grid->objectName();
        for (int c = 0; c < grid->GridModel()->ColumnCount(); ++c)
            if (TField *field = grid->GridModel()->ColumnField(c)) {
                const int width = ini.ReadInteger(section, field->FieldName(), -1);
                // A missing or non-positive stored width leaves the column as it is.
                if (width > 0)
                    grid->setColumnWidth(c, width);
            }
    }
}

void TfmFirmaAbsPage::SaveSettings() {
    const QString file = GetUserIniFileName();
    // Nothing is stored without a logged-on user.
    if (file.isEmpty() || !FormsHost().IsLoggedOn())
        return;
    TExIniFile ini(file);
    for (TFDBGrid *grid : PageContents()->findChildren<TFDBGrid *>()) {
        const QString section = objectName() + u'.' + grid->objectName();
        for (int c = 0; c < grid->GridModel()->ColumnCount(); ++c)
            if (TField *field = grid->GridModel()->ColumnField(c))
                ini.WriteInteger(section, field->FieldName(), grid->columnWidth(c));
    }
    ini.UpdateFile();
}

// ---- saving helpers --------------------------------------------------------------------------------

bool TfmFirmaAbsPage::FirmaZmenena() const {
    TBoFirma *current = AktualniFirma();
    return m_firma && current && !m_firma->IsEqualTo(*current);
}

// Success includes having nothing to save. The open unit takes over the copy's values before the
// write, so a refused write must reload it; m_firma keeps the user's input for another try.
bool TfmFirmaAbsPage::UlozFirmu() {
    TBoFirma *current = AktualniFirma();
    if (!m_firma || !current || m_firma->IsEqualTo(*current))
        return true;
    try {
        current->Assign(*m_firma);
        current->Save();
    } catch (const EAbort &) {
        return false;
    } catch (const std::exception &e) {
        // The register refused the write: the open unit goes back to what is stored.
        current->Load();
        ChybaUlozeni(MessageOf(e));
        return false;
    }
    return true;
}

bool TfmFirmaAbsPage::VEditaci(const TDataSet *dataSet) {
    return dataSet &&
           (dataSet->State() == dsEdit || dataSet->State() == dsInsert || dataSet->State() == dsSetKey);
}

// A data set that is null or not being edited counts as saved. EAbort passes without a message, as
// is usual for it. The state is tested again at the end, since a post that leaves the record in
// edit is no success.
bool TfmFirmaAbsPage::PostTabulky(TDataSet *dataSet, bool bezPotvrzeni) {
    if (!VEditaci(dataSet))
        return true;
    try {
        // Posting without confirmation works for a TFTable only; other data sets fall back to the
        // ordinary Post.
        auto *table = bezPotvrzeni ? qobject_cast<TFTable *>(dataSet) : nullptr;
        if (table)
            PostNoConfirm(table);
        else
            dataSet->Post();
    } catch (const EAbort &) {
        return false;
    } catch (const std::exception &e) {
        ChybaUlozeni(MessageOf(e));
        return false;
    }
    return !VEditaci(dataSet);
}

bool TfmFirmaAbsPage::ZrusTabulky(TDataSet *dataSet) {
    if (VEditaci(dataSet))
        dataSet->Cancel();
    return !VEditaci(dataSet);
}

void TfmFirmaAbsPage::ChybaUlozeni(const QString &message) {
    MsgError(QString(), QStringLiteral("Nastala chyba: \n%1").arg(message));
}
