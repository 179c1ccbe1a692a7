#pragma once
// The report groups: a fixed tree of folders below the report folder "Sestavy", each holding the
// definitions of its group. FillReportGroups builds the tree once, when the main window is made;
// RefreshReportGroups scans it again for the open unit. Two groups may share a folder (their
// organisation types never overlap), so a definition there is listed under whichever of the two
// is listed for the open unit.
//
// The tree, the stand-alone definition of the grid printouts and the notifier belong to the
// application object. Definitions are replaced at every scan: whoever holds one (the report
// manager's tree) lets go of it on GroupsClearing and builds again on GroupsRescanned.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>
#include <utility>
#include <vector>

class TReportRec;

class TReportGroup {
public:
    // The root group (the report folder itself).
    TReportGroup();
    ~TReportGroup();
    TReportGroup(const TReportGroup &) = delete;
    TReportGroup &operator=(const TReportGroup &) = delete;

    // A child group in the folder below this one's, listed for the organisation types (empty:
    // all) or always.
    TReportGroup *AddGroup(const QString &folder, const QString &caption, const QString &types,
                           bool alwaysListed = false);

    const QString &Folder() const { return m_folder; }
    const QString &Caption() const { return m_caption; }
    const QString &OrganisationTypes() const { return m_types; }
    bool AlwaysListed() const { return m_alwaysListed; }
    // The group of VAT reports: listed only for a unit that pays VAT.
    bool VatOnly() const { return m_vatOnly; }
    void SetVatOnly() { m_vatOnly = true; }
    TReportGroup *Parent() const { return m_parent; }
    const std::vector<std::unique_ptr<TReportGroup>> &Groups() const { return m_groups; }
    // The definitions read from the folder, sorted by their full paths.
    const std::vector<std::unique_ptr<TReportRec>> &Definitions() const { return m_definitions; }

    // This group and then each sub-group: forget the default and the definitions, read every
    // definition of the folder, sort them by full path (Czech order, case-sensitive); the last
    // default for the running program's kind becomes the group's default.
    void Scan();
    // Frees every definition of this group and its sub-groups and scans again.
    void Rescan();

    // The child of that folder name (exact case), else the first found the same way in each
    // child's sub-groups, child by child; null when none.
    TReportGroup *FindGroup(const QString &folder) const;
    // The group's own default definition, else the first default found depth-first in its
    // sub-groups; null when none.
    TReportRec *DefaultDefinition() const;
    // The report manager marks a definition of the group as its default.
    void SetDefaultDefinition(TReportRec *definition) { m_default = definition; }

    // The prefix and display name of a new copy of a definition of the group: the alphanumeric
    // successor of the prefix ("ZA" appended to the working prefix while the group has a
    // definition of it), and "Kopie <name>" or "Kopie(2) <name>", "Kopie(3) <name>", ... while
    // the group has a definition of that name.
    std::pair<QString, QString> CopyNames(const QString &prefix, const QString &name) const;

    // The folder names from the first level down to the group joined by "/"; empty for the root.
    QString Path() const;
    // The group's folder below the report folder, as spelled on disk where it exists.
    QString FolderPath() const;
    // Listed when always listed, or when a unit is open and its organisation type is among the
    // group's (or the group has none); a group of VAT reports only for a unit that pays VAT.
    bool IsListed() const;

private:
    TReportGroup(TReportGroup *parent, const QString &folder, const QString &caption, const QString &types,
                 bool alwaysListed);
    void FreeDefinitions();

    TReportGroup *m_parent = nullptr;
    QString m_folder;
    QString m_caption;
    QString m_types;
    bool m_alwaysListed = true;
    bool m_vatOnly = false;
    std::vector<std::unique_ptr<TReportGroup>> m_groups;
    std::vector<std::unique_ptr<TReportRec>> m_definitions;
    TReportRec *m_default = nullptr;
};

// Tells the report manager that the definitions go (GroupsClearing) and that the tree was read
// again (GroupsRescanned).
class TReportGroupsNotifier : public QObject {
    Q_OBJECT
signals:
    void GroupsClearing();
    void GroupsRescanned();
};
TReportGroupsNotifier &ReportGroupsNotifier();

// Frees a previous tree, makes the root group and the stand-alone definition, builds the fixed
// tree, lays out its folders and the shipped definitions (ShippedReports.h) and scans it.
void FillReportGroups();
// Nothing while the tree does not exist; else a rescan of the root.
void RefreshReportGroups();
// The root group; null before FillReportGroups.
TReportGroup *ReportGroups();
// The definition without a file of the grid printouts; null before FillReportGroups.
TReportRec *StandAloneReport();
