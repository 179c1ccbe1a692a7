/*
 * Keeps the tree of report groups, where a group stands for a folder below the report folder and
 * owns both its subgroups and the definitions read from that folder. FillReportGroups builds the
 * tree from a fixed layout, has the folders laid out and then scans them; RefreshReportGroups
 * rereads the definitions and leaves the groups in place. Both emit GroupsClearing while the old
 * records still exist and GroupsRescanned once the new ones are loaded, so a holder of record
 * pointers has to drop them at the first signal.
 */
#include "reports/ReportGroup.h"

#include "lib/FilePaths.h"
#include "lib/TextUtils.h"
#include "platform/core/Application.h"
#include "platform/db/FieldConvert.h"
#include "registers/RecordCheckSteps.h"
#include "reports/Logging.h"
#include "reports/ReportFiles.h"
#include "reports/ReportRec.h"
#include "reports/ShippedReports.h"
#include "system/FolderLayout.h"

#include <QtCore/QFileInfo>

#include <algorithm>

namespace {

// The tree, the stand-alone definition and the notifier of one application object.
struct TReportGroupsState {
    // Null until FillReportGroups first runs, and replaced as a whole by each later run.
    std::unique_ptr<TReportGroup> root;
    std::unique_ptr<TReportRec> standAlone;
    // Held beside the tree rather than in it, so connections to it outlast a rebuild.
    TReportGroupsNotifier notifier;
};

TReportGroupsState &groupsState() {
    return CurrentApplication().State<TReportGroupsState>();
}

// The fixed tree below the report folder.
void buildReportTree(TReportGroup &root) {
    // An empty type list means no restriction by unit type; IsListed then asks only that
    // OpenUnitType succeeds.
    const QString all;
    TReportGroup *uc = root.AddGroup("Ucetnictvi", "Účetnictví", "PRVNJCH");
    TReportGroup *g = uc->AddGroup("Prehledy", "Přehledy", "PRVN");
    g->AddGroup("HlavniKniha", "Hlavní kniha", all);
    g->AddGroup("Vysledovka", "Výsledovka", all);
    g->AddGroup("Rozvaha", "Rozvaha", all);
    g = uc->AddGroup("Vykazy", "Výkazy", "PRVN");
    g->AddGroup("VykazyDoRoku2001", "Do roku 2001", all);
    g = uc->AddGroup("Pokladna", "Pokladna", "JCPRVN");
    g->AddGroup("Kontroly", "Kontroly", all);
    g->AddGroup("CiziMena", "Cizí měny", all);
    // Shares its folder with the group above. Both scan the same files into records of their own,
    // and as their type lists have no letter in common, a one-letter type lists only one of them.
    // The same pairing recurs below wherever a folder is added twice under one parent.
    g = uc->AddGroup("Pokladna", "Hotovost", "H");
    g->AddGroup("Kontroly", "Kontroly", all);
    g->AddGroup("CiziMena", "Cizí měny", all);
    uc->AddGroup("Banka", "Bankovní výpisy", "JCHPRVN")->AddGroup("Kontroly", "Kontroly", all);
    uc->AddGroup("PrevodniPrikazy", "Příkazy k úhradě", "JCHPRVN")->AddGroup("Kontroly", "Kontroly", all);
    uc->AddGroup("InterniDoklady", "Interní doklady", "JCPRVN")->AddGroup("Kontroly", "Kontroly", all);
    uc->AddGroup("PohledavkyZavazky", "Pohledávky a závazky", "JCPRVN")
        ->AddGroup("Kontroly", "Kontroly", all);
    uc->AddGroup("PohledavkyZavazky", "Plánované příjmy a výdaje", "H")
        ->AddGroup("Kontroly", "Kontroly", all);
    g = uc->AddGroup("Denik", "Peněžní deník", "JCH");
    g->AddGroup("VyvojPV", "Vývoj příjmů a výdajů", all);
    // Narrower than the parent's list: for type H the parent is listed and this group is not.
    g->AddGroup("UcetniUzaverka", "Účetní uzávěrka", "JC");
    g->AddGroup("DenikDoR2001", "Deník do roku 2001", "C");
    g->AddGroup("Kontroly", "Kontroly", all);
    g = uc->AddGroup("Denik", "Účetní deník", "PRVN");
    TReportGroup *s = g->AddGroup("Saldokonto", "Saldokonto", all);
    s->AddGroup("Nevyrovnane", "Nevyrovnané", all);
    s->AddGroup("Vyrovnane", "Vyrovnané", all);
    g->AddGroup("UcetniUzaverka", "Účetní uzávěrka", all);
    g->AddGroup("Kontroly", "Kontroly", all);
    uc->AddGroup("UzaverkoveOperace", "Uzávěrkové operace", "JC")->AddGroup("Kontroly", "Kontroly", all);
    g = uc->AddGroup("UctovyRozvrh", "Účtový rozvrh", "PRVN");
    g->AddGroup("HlavniKniha", "Hlavní kniha", all);
    g->AddGroup("Vysledovka", "Výsledovka", all);
    g->AddGroup("Rozvaha", "Rozvaha", all);
    s = g->AddGroup("Saldokonto", "Saldokonto", all);
    s->AddGroup("Nevyrovnane", "Nevyrovnané", all);
    s->AddGroup("Vyrovnane", "Vyrovnané", all);
    g = uc->AddGroup("DokladoveRady", "Dokladové řady", all);
    g->AddGroup("Pokladna", "Pokladna", "JCPRVN");
    g->AddGroup("Pokladna", "Hotovost", "H");
    uc->AddGroup("Druhy", "Druhy", "JCHPRVN");
    uc->AddGroup("Sloupce", "Skupiny", "H");
    uc->AddGroup("Sloupce", "Sloupce", "JC");
    uc->AddGroup("Strediska", "Střediska", "JCPRVN");
    uc->AddGroup("Strediska", "Místa", "H");
    uc->AddGroup("Vykony", "Výkony", "JCPRVN");
    uc->AddGroup("Vykony", "Činnosti", "H");
    uc->AddGroup("Zakazky", "Zakázky", "JCPRVN");
    uc->AddGroup("Zakazky", "Osoby", "H");
    uc->AddGroup("DPH", "DPH", "JCPRVN")->SetVatOnly();

    TReportGroup *k = root.AddGroup("Kancelar", "Kancelář", all);
    g = k->AddGroup("Adresar", "Adresář", all);
    g->AddGroup("Prehledy", "Přehledy", all);
    g->AddGroup("PohledavkyZavazky", "Pohledávky a závazky", "JCPRVN");
    g->AddGroup("PohledavkyZavazky", "Plánované příjmy a výdaje", "H");
    g->AddGroup("Stitky", "Štítky", all);
    g->AddGroup("Obalky", "Obálky", all);
    g->AddGroup("Kontroly", "Kontroly", all);
    k->AddGroup("KnihaJizd", "Kniha jízd", all)->AddGroup("Kontroly", "Kontroly", all);
    k->AddGroup("Spotreby", "Spotřeby", "H");
    k->AddGroup("Kalendar", "Kalendář", all);
    k->AddGroup("KSeznamy", "Seznamy", all);
    // The final true lists this group even when OpenUnitType fails.
    root.AddGroup("GSeznamy", "Seznamy", all, true);
}

} // namespace

// ---- the group ---------------------------------------------------------------------------------

TReportGroup::TReportGroup() = default;

TReportGroup::TReportGroup(TReportGroup *parent, const QString &folder, const QString &caption,
                           const QString &types, bool alwaysListed)
    : m_parent(parent), m_folder(folder), m_caption(caption), m_types(types), m_alwaysListed(alwaysListed) {}

TReportGroup::~TReportGroup() = default;

// The new group belongs to this one. The returned pointer stays valid as more groups are added,
// because the vector moves only the owning pointers, and it lets calls be chained to add a
// subgroup.
TReportGroup *TReportGroup::AddGroup(const QString &folder, const QString &caption, const QString &types,
                                     bool alwaysListed) {
    m_groups.push_back(
        std::unique_ptr<TReportGroup>(new TReportGroup(this, folder, caption, types, alwaysListed)));
    return m_groups.back().get();
}

void TReportGroup::Scan() {
    // Points into m_definitions, so it must not outlive the records cleared next.
    m_default = nullptr;
    m_definitions.clear();
    std::vector<std::pair<QString, std::unique_ptr<TReportRec>>> found;
    for (const QString &path : ListDefinitionFiles(FolderPath())) {
        auto rec = std::make_unique<TReportRec>(this);
        // A file whose name does not parse is logged and skipped; it does not stop the scan.
        if (!rec->ParseFileName(QFileInfo(path).fileName())) {
            qCWarning(lcReports).noquote() << "not a report definition:" << path;
            continue;
        }
        found.emplace_back(path, std::move(rec));
    }
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) {
        return fieldconv::CompareText(a.first, b.first, false) < 0;
    });
    // Bound by reference so that the record can be moved out. Its address does not change with the
    // move, which keeps m_default valid. If several records are marked as default, the last in
    // path order wins.
    for (auto &[path, rec] : found) {
        if (rec->IsDefault())
            m_default = rec.get();
        m_definitions.push_back(std::move(rec));
    }
    for (const std::unique_ptr<TReportGroup> &group : m_groups)
        group->Scan();
}

void TReportGroup::FreeDefinitions() {
    m_default = nullptr;
    m_definitions.clear();
    for (const std::unique_ptr<TReportGroup> &group : m_groups)
        group->FreeDefinitions();
}

// Frees the records of the whole subtree before reading any; Scan alone would replace them group
// by group.
void TReportGroup::Rescan() {
    FreeDefinitions();
    Scan();
}

// Tests the direct subgroups before going deeper, then searches branch by branch in the order of
// adding. Folder names repeat in the tree, so the first match wins: from the root, "HlavniKniha"
// gives the group under Prehledy, not the one under UctovyRozvrh. The group's own folder is not
// tested, and type lists are ignored.
TReportGroup *TReportGroup::FindGroup(const QString &folder) const {
    for (const std::unique_ptr<TReportGroup> &group : m_groups)
        if (group->m_folder == folder)
            return group.get();
    for (const std::unique_ptr<TReportGroup> &group : m_groups)
        if (TReportGroup *found = group->FindGroup(folder))
            return found;
    return nullptr;
}

// Falls back to the first default found in the subgroups, depth first, whether or not they are
// listed; null if there is none.
TReportRec *TReportGroup::DefaultDefinition() const {
    if (m_default)
        return m_default;
    for (const std::unique_ptr<TReportGroup> &group : m_groups)
        if (TReportRec *found = group->DefaultDefinition())
            return found;
    return nullptr;
}

// Proposes a prefix and a name not used by the definitions loaded in this group; subgroups and the
// disk are not checked.
std::pair<QString, QString> TReportGroup::CopyNames(const QString &prefix, const QString &name) const {
    const auto hasPrefix = [this](const QString &p) {
        return std::any_of(m_definitions.begin(), m_definitions.end(),
                           [&](const std::unique_ptr<TReportRec> &rec) { return rec->Prefix() == p; });
    };
    const auto hasName = [this](const QString &n) {
        return std::any_of(m_definitions.begin(), m_definitions.end(),
                           [&](const std::unique_ptr<TReportRec> &rec) { return rec->GetNazev() == n; });
    };
    QString working = prefix;
    QString newPrefix = IncAlphaNumCode(working);
    while (hasPrefix(newPrefix)) {
        // Each collision lengthens the working code, so the next candidate comes from a longer
        // code.
        working += QStringLiteral("ZA");
        newPrefix = IncAlphaNumCode(working);
    }
    const QString kopie = QStringLiteral("Kopie");
    QString newName = kopie + u' ' + name;
    // For "Rozvaha" the candidates are "Kopie Rozvaha", "Kopie(2) Rozvaha", "Kopie(3) Rozvaha".
    // The number is filled in before the name is appended, so a percent sign in the name is left
    // alone.
    for (int n = 2; hasName(newName); ++n)
        newName = kopie + QStringLiteral("(%1) ").arg(n) + name;
    return {newPrefix, newName};
}

// Built from the parents down, for example "Ucetnictvi/Pokladna/Kontroly". The root gives an empty
// path, so top groups get no leading slash.
QString TReportGroup::Path() const {
    if (!m_parent)
        return {};
    const QString above = m_parent->Path();
    return above.isEmpty() ? m_folder : above + u'/' + m_folder;
}

QString TReportGroup::FolderPath() const {
    const QString path = Path();
    return path.isEmpty() ? ExpandLongPath(GetSestavyDir()) : JoinPath(GetSestavyDir(), path);
}

// Judges this group alone; a parent that is not listed does not affect the result.
bool TReportGroup::IsListed() const {
    if (m_alwaysListed)
        return true;
    QString typ;
    // The test for an empty typ is needed because contains() finds an empty string in any list.
    // Type "H" passes "JCHPRVN" but not "JCPRVN".
    return OpenUnitType(typ) && (m_types.isEmpty() || (!typ.isEmpty() && m_types.contains(typ))) &&
           (!m_vatOnly || JePlatceDPH());
}

// ---- the tree of the program -------------------------------------------------------------------

TReportGroupsNotifier &ReportGroupsNotifier() {
    return groupsState().notifier;
}

void FillReportGroups() {
    TReportGroupsState &state = groupsState();
    emit state.notifier.GroupsClearing();
    state.root.reset();
    state.standAlone.reset();
    state.root = std::make_unique<TReportGroup>();
    state.standAlone = std::make_unique<TReportRec>();
    buildReportTree(*state.root);
    // Must precede the scan, which reads the folders as this step leaves them.
    LayOutReportFolders(*state.root);
    state.root->Scan();
    emit state.notifier.GroupsRescanned();
}

// Does nothing, and emits nothing, before the first FillReportGroups. Group pointers and the
// stand-alone definition stay valid across the call.
void RefreshReportGroups() {
    TReportGroupsState &state = groupsState();
    if (!state.root)
        return;
    emit state.notifier.GroupsClearing();
    state.root->Rescan();
    emit state.notifier.GroupsRescanned();
}

// The caller does not own the result, which is null before FillReportGroups and dangles after its
// next run.
TReportGroup *ReportGroups() {
    return groupsState().root.get();
}

TReportRec *StandAloneReport() {
    return groupsState().standAlone.get();
}
