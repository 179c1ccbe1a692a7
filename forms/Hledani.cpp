/*
 * Runs search commands and keeps a history of them. A command turns its conditions into a dataset
 * lookup, a filter or a text, and is stored in an ini section named after its source and title.
 * The history holds only the titles in memory and builds a temporary command whenever a stored one
 * has to be read or erased. The title is thus the key between the two classes and must be set
 * before a command is loaded or erased. The history should be loaded before anything is added,
 * since adding rewrites the stored list from the titles in memory.
 */
#include "forms/Hledani.h"

#include "forms/FormsHost.h"
#include "forms/Logging.h"
#include "lib/DataSetUtils.h"
#include "lib/IniFiles.h"
#include "lib/TextUtils.h"
#include "platform/core/Application.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"

#include <QtCore/QDateTime>

namespace {

// Without a source the name is just ".sHist", so all commands without one share that prefix.
QString HistSection(const TDataSource *source) {
    return (source ? source->objectName() : QString()) + QStringLiteral(".sHist");
}

} // namespace

// ---- THledani ----------------------------------------------------------------------------

THledani::THledani(TDataSource *source) : m_source(source) {
    NewTitle();
}

TDataSet *THledani::DataSet() const {
    return m_source ? m_source->DataSet() : nullptr;
}

void THledani::NewTitle() {
    // Milliseconds, so that two commands of one second keep two sections (THledaniHist::Add
    // numbers any that are still equal).
    Title = u'<' + ApplicationNow().toString(QStringLiteral("d.M.yyyy H:mm:ss.zzz")) + u'>';
}

void THledani::SetOptions(bool caseSensitive, bool fullCompare) {
    // The bits are the options inverted: neither option gives 3, whole values alone give 1, both
    // give 0.
    Options = quint8((caseSensitive ? 0 : 1) | (fullCompare ? 0 : 2));
}

void THledani::SetCondition(const QString &field, const QString &value) {
    // The title stays, unlike in Assign and FromFilter, so a later Save goes to the same section.
    Nodes.clear();
    Options = 3;
    Nodes.push_back({field, value});
}

void THledani::SetValue(const QString &field, const QString &value) {
    for (THledaniNode &n : Nodes)
        if (n.Field == field) {
            n.Value = value;
            return;
        }
}

void THledani::Assign(const THledani &other) {
    Options = other.Options;
    Nodes = other.Nodes;
    NewTitle();
}

void THledani::FromFilter(const TFFilter &filter) {
    SetOptions(filter.CaseSensitive, filter.FullCompare);
    Nodes.clear();
    // Disabled nodes are dropped, and so are operators and connectors, as a command has room only
    // for equalities joined by "and".
    for (const TFFilterNode &n : filter.Nodes)
        if (n.Enabled)
            Nodes.push_back({n.Field, n.Value});
    NewTitle();
}

std::optional<TFFilter> THledani::ToFilter() const {
    TDataSet *ds = DataSet();
    if (!ds)
        return std::nullopt;
    TFFilter filter;
    filter.SetOptions(CaseSensitive(), FullCompare());
    for (size_t i = 0; i < Nodes.size(); ++i) {
        TFFilterNode n;
        n.Field = Nodes[i].Field;
        n.Value = Nodes[i].Value;
        n.Operator = TFilterOperator::Eq;
        const TField *field = ds->FindField(n.Field);
        n.Quoted = field && IsQuotedFieldType(field);
        // The last node closes the chain: three conditions get And, And, End.
        n.Connector = i + 1 == Nodes.size() ? TFilterConnector::End : TFilterConnector::And;
        filter.Nodes.push_back(n);
    }
    return filter;
}

bool THledani::Search() {
    TDataSet *ds = DataSet();
    if (Nodes.empty() || !ds)
        return false;
    QStringList fields;
    QVariantList values;
    for (const THledaniNode &n : Nodes) {
        fields << n.Field;
        values << n.Value;
    }
    TLocateOptions options;
    if (!CaseSensitive())
        options |= loCaseInsensitive;
    if (!FullCompare())
        options |= loPartialKey;
    try {
        // Several fields go in as one list, "A;B", with their values in the same order; a single
        // field gets its bare value, not a list of one.
        return ds->Locate(fields.join(u';'), values.size() == 1 ? values.front() : QVariant(values), options);
    } catch (const std::exception &e) {
        // A value that does not fit its field finds nothing; the record stays.
        qCDebug(lcForms) << "search not performed:" << MessageOf(e);
        return false;
    }
}

bool THledani::IsEmpty() const {
    // Only the first condition counts: with a blank field name there, the command is empty
    // whatever follows.
    return Nodes.empty() || Nodes.front().Field.isEmpty();
}

bool THledani::IsEqual(const THledani &other) const {
    // Title and source take no part, which lets THledaniHist::Add find an older copy of a command.
    // Order does matter: A=1, B=2 differs from B=2, A=1.
    if (Nodes.size() != other.Nodes.size() || Options != other.Options)
        return false;
    for (size_t i = 0; i < Nodes.size(); ++i)
        if (Nodes[i].Field != other.Nodes[i].Field || Nodes[i].Value != other.Nodes[i].Value)
            return false;
    return true;
}

QString THledani::GetText() const {
    const TDataSet *ds = DataSet();
    QStringList parts;
    for (const THledaniNode &n : Nodes) {
        const TField *field = ds ? ds->FindField(n.Field) : nullptr;
        // Without a dataset the types are unknown and each value is quoted; with one, the value of
        // a field it does not have stays bare.
        const bool quoted = !ds || (field && IsQuotedFieldType(field));
        // A name with a space is bracketed: My Field becomes [My Field].
        const QString name = n.Field.contains(u' ') ? u'[' + n.Field + u']' : n.Field;
        parts << name + u'=' + (quoted ? QuoteText(n.Value) : n.Value);
    }
    if (parts.size() == 1)
        return parts.front();
    for (QString &p : parts)
        p = u'(' + p + u')';
    return parts.join(QStringLiteral("and"));
}

QString THledani::GetDisplayText() const {
    if (Nodes.empty())
        return QStringLiteral("<prázdný příkaz hledání>");
    QString options;
    if (FullCompare() && CaseSensitive())
        options = QStringLiteral("(U,W)");
    else if (FullCompare())
        options = QStringLiteral("(W)");
    else if (CaseSensitive())
        options = QStringLiteral("(U)");
    return GetText() + QStringLiteral("; ") + options;
}

QString THledani::Section() const {
    return HistSection(m_source) + u'.' + Title;
}

void THledani::Save(TExIniFile &ini) const {
    const QString section = Section();
    // Erasing first clears the leftovers of a longer command: going from three conditions to one
    // would otherwise leave the entries numbered 1 and 2.
    ini.EraseSection(section);
    ini.WriteInteger(section, QStringLiteral("Cnt"), int(Nodes.size()));
    ini.WriteBool(section, QStringLiteral("CS"), CaseSensitive());
    ini.WriteBool(section, QStringLiteral("FC"), FullCompare());
    for (size_t i = 0; i < Nodes.size(); ++i) {
        ini.WriteString(section, QStringLiteral("%1.Name").arg(i), Nodes[i].Field);
        ini.WriteString(section, QStringLiteral("%1.Val").arg(i), Nodes[i].Value);
    }
}

void THledani::Load(TExIniFile &ini) {
    const QString section = Section();
    Nodes.clear();
    const int count = ini.ReadInteger(section, QStringLiteral("Cnt"), 0);
    // The defaults make a missing section load as a command without conditions and with both
    // options off.
    SetOptions(ini.ReadBool(section, QStringLiteral("CS"), false),
               ini.ReadBool(section, QStringLiteral("FC"), false));
    for (int i = 0; i < count; ++i)
        Nodes.push_back({ini.ReadString(section, QStringLiteral("%1.Name").arg(i), QString()),
                         ini.ReadString(section, QStringLiteral("%1.Val").arg(i), QString())});
}

void THledani::Erase(TExIniFile &ini) const {
    ini.EraseSection(Section());
}

// ---- THledaniHist ------------------------------------------------------------------------

THledaniHist::THledaniHist(TDataSource *source) : m_source(source) {}

QString THledaniHist::Section() const {
    return HistSection(m_source);
}

QString THledaniHist::IniFileName() const {
    return FormsHost().UserIniFileName();
}

void THledaniHist::Load() {
    Titles.clear();
    const QString file = IniFileName();
    if (file.isEmpty())
        return;
    TExIniFile ini(file);
    const int count = ini.ReadInteger(Section(), QStringLiteral("Cnt"), 0);
    for (int i = 0; i < count; ++i) {
        const QString title = ini.ReadString(Section(), QString::number(i), QString());
        // A gap ends the list: with Cnt 3 and nothing under 1, only title 0 is kept.
        if (title.isEmpty())
            break;
        Titles << title;
    }
    const int max = ini.ReadInteger(Section(), QStringLiteral("CntMax"), Max);
    CaseSensitive = ini.ReadBool(Section(), QStringLiteral("CS"), false);
    FullCompare = ini.ReadBool(Section(), QStringLiteral("FC"), false);
    // A stored maximum of zero or less is ignored and Max keeps its value.
    if (max > 0 && Titles.size() > max) {
        // Older commands beyond the stored maximum go.
        Max = max;
        while (Titles.size() > Max) {
            THledani old(m_source);
            // The last title is the oldest. Its command section has to go with it, as nothing
            // would list that section afterwards.
            old.Title = Titles.takeLast();
            old.Erase(ini);
        }
        WriteList(ini);
    } else if (max > 0) {
        Max = max;
    }
}

std::unique_ptr<THledani> THledaniHist::GetCommand(int index) const {
    const QString file = IniFileName();
    if (index < 0 || index >= Titles.size() || file.isEmpty())
        return nullptr;
    TExIniFile ini(file);
    // Each call builds a new object owned by the caller; changes to it reach the history only
    // through Add.
    auto command = std::make_unique<THledani>(m_source);
    command->Title = Titles[index];
    command->Load(ini);
    return command;
}

void THledaniHist::WriteList(TExIniFile &ini) const {
    // This clears the list's own section only; the commands lie in sections of their own.
    ini.EraseSection(Section());
    ini.WriteInteger(Section(), QStringLiteral("Cnt"), int(Titles.size()));
    for (int i = 0; i < Titles.size(); ++i)
        ini.WriteString(Section(), QString::number(i), Titles[i]);
    ini.WriteInteger(Section(), QStringLiteral("CntMax"), Max);
    ini.WriteBool(Section(), QStringLiteral("CS"), CaseSensitive);
    ini.WriteBool(Section(), QStringLiteral("FC"), FullCompare);
}

void THledaniHist::Add(const THledani &command) {
    const QString file = IniFileName();
    if (file.isEmpty())
        return;
    TExIniFile ini(file);
    // An equal command moves to the top instead of being listed twice. Its old section and title
    // go first, and the loop ends at once because the removal shifts the indexes.
    for (int i = 0; i < Titles.size(); ++i) {
        THledani old(m_source);
        old.Title = Titles[i];
        old.Load(ini);
        if (old.IsEqual(command)) {
            old.Erase(ini);
            Titles.removeAt(i);
            break;
        }
    }
    CaseSensitive = command.CaseSensitive();
    FullCompare = command.FullCompare();
    // One section per title: a title still listed for another command gets a number.
    THledani stored = command;
    // Dropping the closing ">" lets the number go inside: <1.2.2020 8:00:00.000> becomes <1.2.2020
    // 8:00:00.000 #2>. Each round starts from the original title, so the next try ends in #3, not
    // in #2 #3.
    for (int n = 2; Titles.contains(stored.Title); ++n)
        stored.Title = command.Title.chopped(1) + QStringLiteral(" #%1>").arg(n);
    Titles.prepend(stored.Title);
    stored.Save(ini);
    // The trimming follows the prepend and takes from the end, so with Max of at least 1 the new
    // command stays.
    while (Titles.size() > Max) {
        THledani old(m_source);
        old.Title = Titles.takeLast();
        old.Erase(ini);
    }
    WriteList(ini);
}

void THledaniHist::SetMax(int count) {
    if (count <= 0)
        return;
    // The new maximum holds at once, but when nothing has to be trimmed it reaches the file only
    // with the next Add.
    Max = count;
    const QString file = IniFileName();
    if (file.isEmpty() || Titles.size() <= Max)
        return;
    TExIniFile ini(file);
    while (Titles.size() > Max) {
        THledani old(m_source);
        old.Title = Titles.takeLast();
        old.Erase(ini);
    }
    WriteList(ini);
}
