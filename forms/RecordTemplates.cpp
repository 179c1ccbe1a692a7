// Record templates of the data windows: the template list and files of TfmAbsMdiData, the
// record text (lib/RecordText.h), and its use and the template menus of TfmAbsDb.

#include "lib/RecordText.h"

#include "forms/FormAbsDb.h"
#include "forms/FormUlozJako.h"
#include "forms/FormsHost.h"
#include "forms/Logging.h"
#include "forms/MsgList.h"
#include "lib/DataSetUtils.h"
#include "lib/FilePaths.h"
#include "lib/FileUtils.h"
#include "lib/MessageBoxes.h"
#include "lib/RecordKeys.h"
#include "lib/TextUtils.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Formatting.h"
#include "platform/db/FieldConvert.h"
#include "platform/db/TBooleanField.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TStringField.h"
#include "platform/ui/ControlEvents.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QMenu>

#include <algorithm>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A name as the list may hold it: not empty, nothing a file name may not hold.
bool IsCleanTemplateName(const QString &name) {
    // A bad name is refused, not repaired, so the list entry and the file name cannot drift apart.
    return !name.trimmed().isEmpty() && RemoveBadFileChars(name) == name;
}

// Names that differ only in letter case count as the same template; the result is the first match,
// or -1.
int IndexOfName(const QStringList &names, const QString &name) {
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

// ---- TfmAbsMdiData ---------------------------------------------------------------------------

namespace {
// A file of the template folder; none without the folder.
QString InVzoryDir(const QString &name) {
    const QString folder = FormsHost().VzoryDir();
    return folder.isEmpty() ? QString() : AddBackslash(folder) + name;
}
} // namespace

// The list file is the section name alone and a template file is the section name followed by the
// template's name, so all of them share one folder.
QString TfmAbsMdiData::TemplateListFileName() const {
    return InVzoryDir(GetSectionName() + QStringLiteral(".txt"));
}

QString TfmAbsMdiData::TemplateFileName(const QString &name) const {
    // A listed template keeps the file of its listed spelling.
    const int index = IndexOfName(m_vzory, name);
    const QString listed = index >= 0 ? m_vzory[index] : name;
    return InVzoryDir(GetSectionName() + UpperFirst(listed) + QStringLiteral(".txt"));
}

QString TfmAbsMdiData::LoadTemplateText(const QString &name) const {
    return LoadTextFromFile(TemplateFileName(name));
}

// Starts from an empty list, which is also the result when the folder or the list file is missing
// or the file cannot be read; a read error is logged and not passed on.
void TfmAbsMdiData::LoadTemplateList() {
    m_vzory.clear();
    m_vzoryChanged = false;
    if (FormsHost().VzoryDir().isEmpty() || !QFile::exists(TemplateListFileName()))
        return;
    try {
        for (const QString &line : SplitTemplateText(LoadTextFromFile(TemplateListFileName())))
            // The shared list may hold anything: a name that is not a plain file name part
            // ("../x") or is listed twice is left out.
            if (IsCleanTemplateName(line) && IndexOfName(m_vzory, line) < 0)
                m_vzory << line;
    } catch (const EInOutError &e) {
        qCWarning(lcForms) << "template list not read:" << e.Message();
    }
}

// Rewrites the whole list and lets errors through: SaveTemplate passes them to its caller,
// SaveTemplateList logs them.
void TfmAbsMdiData::WriteTemplateList() const {
    SaveTextToFile(TemplateListFileName(), m_vzory.join(kCrLf) + kCrLf);
}

// Writes pending changes. DeleteTemplate merely sets the flag, so its removal reaches the list
// file here or with the next SaveTemplate. An empty list removes the file instead of leaving one
// with a lone line break.
void TfmAbsMdiData::SaveTemplateList() {
    if (!m_vzoryChanged || FormsHost().VzoryDir().isEmpty())
        return;
    try {
        if (m_vzory.isEmpty())
            QFile::remove(TemplateListFileName());
        else
            WriteTemplateList();
    } catch (const std::exception &e) {
        qCWarning(lcForms) << "template list not written:" << MessageOf(e);
    }
}

// The name checks come before anything is written, so a refused name changes neither files nor
// list.
void TfmAbsMdiData::SaveTemplate(const QString &name, const QString &text) {
    if (!IsCleanTemplateName(name))
        throw Exception(QStringLiteral("Název vzoru \"%1\" nelze použít.").arg(name));
    // The list files of the other windows lie in the same folder: a name must not make one.
    const QString file = GetSectionName() + UpperFirst(name);
    QStringList sections;
    // A class "TfmAbc" is looked up as "fmAbc", which covers windows that are not open; the open
    // ones are asked for their section directly below.
    for (const QString &className : FormsHost().AgendaFormClasses())
        if (className.startsWith(QLatin1String("Tfm")))
            sections << FormSectionName(QStringLiteral("fm") + className.mid(3));
    for (TfmAbs *form : FormsHost().OpenForms())
        sections << form->GetSectionName();
    // With the section "Doklad", the name "Y" gives "DokladY" and is refused if another window's
    // section is "Doklady", whose list file it would overwrite. Letter case is ignored because
    // file systems may ignore it.
    for (const QString &section : sections)
        if (section.compare(file, Qt::CaseInsensitive) == 0)
            throw Exception(QStringLiteral("Název vzoru \"%1\" nelze použít, soubor %2.txt je seznamem vzorů "
                                           "jiného okna.")
                                .arg(name, file));
    const QString folder = FormsHost().VzoryDir();
    if (!ForceFolders(folder))
        throw EInOutError(QStringLiteral("Nelze vytvořit adresář %1").arg(folder));
    // An existing template of the name in another letter case keeps its entry and file name.
    const int index = IndexOfName(m_vzory, name);
    // The text is written before the list is touched: if this throws, no entry without a file is
    // added.
    SaveTextToFile(TemplateFileName(name), text);
    if (index < 0) {
        m_vzory << name;
        m_vzoryChanged = true;
    }
    // Runs for a known name too, and so also stores a deletion still pending in the list.
    WriteTemplateList();
}

// An unknown name is ignored. The list file is not written here, only marked as changed.
void TfmAbsMdiData::DeleteTemplate(const QString &name) {
    const int index = IndexOfName(m_vzory, name);
    if (index < 0)
        return;
    // Must come before the entry is removed: TemplateFileName finds the listed spelling through
    // the list, and a name passed in another letter case would otherwise lead to a different file
    // name.
    QFile::remove(TemplateFileName(name));
    m_vzory.removeAt(index);
    m_vzoryChanged = true;
}

// ---- TfmAbsDb ----------------------------------------------------------------------------------

QString TfmAbsDb::GetRecordAsText() {
    TDataSet *ds = MainDataSet();
    if (!ds)
        return QString();
    // Fields that a template will not set are written as well; ApplyTemplateText sorts them out on
    // use.
    QStringList lines;
    for (TField *field : ds->Fields())
        lines << TemplateLine(field);
    return lines.join(kCrLf);
}

bool TfmAbsDb::TemplateKeepsField(TField *field) const {
    // The primary key keeps what the new record's defaults give it.
    std::vector<TField *> keyFields;
    // Fields are compared by pointer, so the field must be the dataset's own object. Without key
    // fields nothing is kept.
    GetPrimaryKeyFields(field->DataSet(), keyFields);
    return std::find(keyFields.begin(), keyFields.end(), field) != keyFields.end();
}

// Parses and checks the text first, then inserts a record and fills it. The record is not posted
// here, so it stays open for editing.
void TfmAbsDb::ApplyTemplateText(const QString &text) {
    TDataSet *ds = MainDataSet();
    if (!ds)
        return;
    const WaitCursor wait;
    const std::vector<TTemplateLine> lines = ReadTemplateLines(text);
    std::vector<TField *> fields;
    for (TField *field : ds->Fields())
        if (field->CanModify() && !TemplateKeepsField(field))
            fields.push_back(field);
    // A damaged value is found before the new record is made.
    CheckTemplateLines(ds, lines);
    ds->Insert();
    for (TField *field : fields) {
        const TTemplateLine *line = FindTemplateLine(lines, field->FieldName());
        // A field without a line in the template is set from an empty string, not left at the new
        // record's default. This matters for a template saved before the field existed.
        SetTemplateValue(field, line ? line->Value : QString());
    }
}

// Takes "Nazev" if it is filled, otherwise "Text" if that field exists, otherwise nothing.
// Characters a file name may not hold are dropped, since SaveTemplate would refuse them.
QString TfmAbsDb::ProposeTemplateName() {
    TDataSet *ds = MainDataSet();
    if (!ds)
        return QString();
    QString name;
    if (TField *nazev = ds->FindField(QStringLiteral("Nazev")); nazev && !nazev->AsString().isEmpty())
        name = nazev->AsString();
    else if (TField *textField = ds->FindField(QStringLiteral("Text")))
        name = textField->AsString();
    return RemoveBadFileChars(name);
}

// If the base method throws, the menus are not rebuilt and keep showing the previous list.
void TfmAbsDb::SaveTemplate(const QString &name, const QString &text) {
    TfmAbsMdiData::SaveTemplate(name, text);
    BuildTemplateMenus();
}

void TfmAbsDb::DeleteTemplate(const QString &name) {
    TfmAbsMdiData::DeleteTemplate(name);
    BuildTemplateMenus();
}

void TfmAbsDb::NewTemplate() {
    QString name = ProposeTemplateName();
    // The record is captured after the name is confirmed, so a cancelled dialog costs nothing.
    if (!AskUlozVzorJako(name, Vzory()))
        return;
    SaveTemplate(name, CaptureTemplate());
}

void TfmAbsDb::UseTemplate(const QString &name) {
    // Loading stays outside the try block, so a read error passes unchanged; only an
    // ETemplateError from applying the text gets the template's name added.
    const QString text = LoadTemplateText(name);
    try {
        ApplyTemplate(text);
    } catch (const ETemplateError &e) {
        throw ETemplateError(QStringLiteral("Vzor %1 nelze použít: %2").arg(name, e.Message()));
    }
}

void TfmAbsDb::DeleteTemplateDialog() {
    const TMsgList2Result chosen = ShowMsgListDelete(QStringLiteral("Smazat vzor"), Vzory());
    // An index outside the list, such as -1, deletes nothing.
    if (chosen.index >= 0 && chosen.index < Vzory().size())
        DeleteTemplate(Vzory()[chosen.index]);
}

// Inserts the items in list order before the given action; a null action appends them at the end.
void TfmAbsDb::AddTemplateItems(QMenu *menu, QAction *before) {
    for (int p = 0; p < Vzory().size(); ++p) {
        const QString name = Vzory()[p];
        // Numbering starts at 1: the first template gets "1", the ninth "9" and the tenth "K".
        // Both arguments are replaced in one pass, so a "%1" inside a name stays as it is.
        auto *item = new QAction(QStringLiteral("&%1. %2").arg(MenuNumberKey(p + 1), name), menu);
        // The data also marks the action as a template item, by which BuildTemplateMenus finds it
        // again.
        item->setData(name);
        menu->insertAction(before, item);
        // The name is captured by value, so the item does not depend on later changes of the list.
        connect(item, &QAction::triggered, this, [this, name] { RunGuarded([&] { UseTemplate(name); }); });
    }
}

// Replaces the template items inside the existing submenu and leaves its fixed items in place. The
// host's menus are refreshed even when the submenu is not found.
void TfmAbsDb::BuildTemplateMenus() {
    QAction *submenu = RecordCommandAction(pmEditor(), QStringLiteral("miVzory"));
    QMenu *menu = submenu ? submenu->menu() : nullptr;
    if (menu) {
        // The loop runs over a copy of the action list, so deleting an action, which also takes it
        // out of the menu, does not disturb it.
        for (QAction *a : menu->actions())
            if (a->data().isValid())
                delete a;
        AddTemplateItems(menu, RecordCommandAction(pmEditor(), QStringLiteral("miVzorySep1")));
    }
    FormsHost().RefreshMenus();
}

// Unlike BuildTemplateMenus, this fills a menu from scratch, with the fixed commands after the
// templates. Without templates, the separator and the delete command are left out.
void TfmAbsDb::FillTemplateMenu(QMenu *menu) {
    menu->clear();
    AddTemplateItems(menu, nullptr);
    if (!Vzory().isEmpty())
        menu->addSeparator();
    QAction *nowy = menu->addAction(QStringLiteral("&Vytvořit nový vzor"));
    nowy->setStatusTip(QStringLiteral("Vytvořit nový vzor podle aktuálního záznamu"));
    connect(nowy, &QAction::triggered, this, [this] { RunGuarded([this] { NewTemplate(); }); });
    if (!Vzory().isEmpty()) {
        QAction *smazat = menu->addAction(QStringLiteral("&Smazat"));
        smazat->setStatusTip(QStringLiteral("Otevřít okno pro výběr vzoru ke smazání."));
        connect(smazat, &QAction::triggered, this,
                [this] { RunGuarded([this] { DeleteTemplateDialog(); }); });
    }
}
