// Record templates of the data windows: the template list and files of TfmAbsMdiData, and the
// record text, its use and the template menus of TfmAbsDb.
//
// Record text: one line "Field=value" per field of the main dataset in field order, CR LF
// between lines. Values have fixed forms whatever the machine: dates dd.mm.yyyy, times
// hh:nn:ss, numbers with a decimal comma and no thousands separator. A value of several lines
// (a memo) continues on lines that begin with a tab, one tab per further line; a field line
// never begins with one, so every value comes back whole.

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
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/ControlEvents.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QMenu>

#include <algorithm>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QStringList SplitLines(const QString &text) {
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    return text.split(breaks);
}

// A name as the list may hold it: not empty, nothing a file name may not hold.
bool IsCleanTemplateName(const QString &name) {
    return !name.trimmed().isEmpty() && RemoveBadFileChars(name) == name;
}

int IndexOfName(const QStringList &names, const QString &name) {
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TemplateValue(const TField *field) {
    if (field->IsNull())
        return QString();
    switch (field->DataType()) {
    case ftDate:
        return FormatDateTime(QStringLiteral("dd.mm.yyyy"), field->AsDateTime());
    case ftTime:
        return FormatDateTime(QStringLiteral("hh:nn:ss"), field->AsDateTime());
    case ftDateTime:
        return FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), field->AsDateTime());
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return FloatToStr(field->AsFloat(), u',');
    default:
        return field->AsString();
    }
}

// The values of a record text by field name (the first line of a name counts).
QHash<QString, QString> ReadRecordText(const QString &text) {
    QHash<QString, QString> values;
    QString current;
    bool skipping = true;
    for (const QString &line : SplitLines(text)) {
        if (line.startsWith(u'\t')) {
            if (!skipping)
                values[current] += kCrLf + line.mid(1);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0) {
            skipping = true;
            continue;
        }
        current = line.left(eq).toUpper();
        skipping = values.contains(current);
        if (!skipping)
            values.insert(current, line.mid(eq + 1));
    }
    return values;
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

void TfmAbsMdiData::LoadTemplateList() {
    m_vzory.clear();
    m_vzoryChanged = false;
    if (FormsHost().VzoryDir().isEmpty() || !QFile::exists(TemplateListFileName()))
        return;
    try {
        for (const QString &line : SplitLines(LoadTextFromFile(TemplateListFileName())))
            // The shared list may hold anything: a name that is not a plain file name part
            // ("../x") or is listed twice is left out.
            if (IsCleanTemplateName(line) && IndexOfName(m_vzory, line) < 0)
                m_vzory << line;
    } catch (const EInOutError &e) {
        qCWarning(lcForms) << "template list not read:" << e.Message();
    }
}

void TfmAbsMdiData::WriteTemplateList() const {
    SaveTextToFile(TemplateListFileName(), m_vzory.join(kCrLf) + kCrLf);
}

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

void TfmAbsMdiData::SaveTemplate(const QString &name, const QString &text) {
    if (!IsCleanTemplateName(name))
        throw Exception(QStringLiteral("Název vzoru \"%1\" nelze použít.").arg(name));
    // The list files of the other windows lie in the same folder: a name must not make one.
    const QString file = GetSectionName() + UpperFirst(name);
    QStringList sections;
    for (const QString &className : FormsHost().AgendaFormClasses())
        if (className.startsWith(QLatin1String("Tfm")))
            sections << FormSectionName(QStringLiteral("fm") + className.mid(3));
    for (TfmAbs *form : FormsHost().OpenForms())
        sections << form->GetSectionName();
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
    SaveTextToFile(TemplateFileName(name), text);
    if (index < 0) {
        m_vzory << name;
        m_vzoryChanged = true;
    }
    WriteTemplateList();
}

void TfmAbsMdiData::DeleteTemplate(const QString &name) {
    const int index = IndexOfName(m_vzory, name);
    if (index < 0)
        return;
    QFile::remove(TemplateFileName(name));
    m_vzory.removeAt(index);
    m_vzoryChanged = true;
}

// ---- TfmAbsDb ----------------------------------------------------------------------------------

QString TfmAbsDb::GetRecordAsText() {
    TDataSet *ds = MainDataSet();
    if (!ds)
        return QString();
    QStringList lines;
    for (TField *field : ds->Fields()) {
        const QStringList value = SplitLines(TemplateValue(field));
        lines << field->FieldName() + u'=' + value.join(kCrLf + u'\t');
    }
    return lines.join(kCrLf);
}

void TfmAbsDb::ApplyTemplateText(const QString &text) {
    TDataSet *ds = MainDataSet();
    if (!ds)
        return;
    const WaitCursor wait;
    const QHash<QString, QString> values = ReadRecordText(text);
    // The primary key keeps what the new record's defaults give it.
    std::vector<TField *> keyFields;
    GetPrimaryKeyFields(ds, keyFields);
    ds->Insert();
    for (TField *field : ds->Fields()) {
        if (!field->CanModify() || std::find(keyFields.begin(), keyFields.end(), field) != keyFields.end())
            continue;
        field->SetAsString(values.value(field->FieldName().toUpper()));
    }
}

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
    if (!AskUlozVzorJako(name, Vzory()))
        return;
    SaveTemplate(name, CaptureTemplate());
}

void TfmAbsDb::UseTemplate(const QString &name) {
    ApplyTemplate(LoadTemplateText(name));
}

void TfmAbsDb::DeleteTemplateDialog() {
    const TMsgList2Result chosen = ShowMsgListDelete(QStringLiteral("Smazat vzor"), Vzory());
    if (chosen.index >= 0 && chosen.index < Vzory().size())
        DeleteTemplate(Vzory()[chosen.index]);
}

void TfmAbsDb::AddTemplateItems(QMenu *menu, QAction *before) {
    for (int p = 0; p < Vzory().size(); ++p) {
        const QString name = Vzory()[p];
        auto *item = new QAction(QStringLiteral("&%1. %2").arg(MenuNumberKey(p + 1), name), menu);
        item->setData(name);
        menu->insertAction(before, item);
        connect(item, &QAction::triggered, this, [this, name] { RunGuarded([&] { UseTemplate(name); }); });
    }
}

void TfmAbsDb::BuildTemplateMenus() {
    QAction *submenu = RecordCommandAction(pmEditor(), QStringLiteral("miVzory"));
    QMenu *menu = submenu ? submenu->menu() : nullptr;
    if (menu) {
        for (QAction *a : menu->actions())
            if (a->data().isValid())
                delete a;
        AddTemplateItems(menu, RecordCommandAction(pmEditor(), QStringLiteral("miVzorySep1")));
    }
    FormsHost().RefreshMenus();
}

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
