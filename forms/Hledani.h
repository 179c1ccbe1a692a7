#pragma once
// THledani: a search command, a list of field = value conditions and two options (case
// sensitivity, whole values), run on a data source's dataset: the first record in the dataset's
// order whose fields equal the values becomes current. THledaniHist: the last commands of a data
// source, newest first, in the user's settings file.
//
// Storage (the user's settings file): section "<source>.sHist" holds Cnt, the titles under 0, 1,
// ..., CntMax and the options CS, FC of the last command added; each command lies in the section
// "<source>.sHist.<title>" with Cnt, CS, FC and "<n>.Name", "<n>.Val" per condition. A command's
// title is the time it was made to the millisecond, between "<" and ">"; the history numbers a
// title that another listed command still has (" #2").

#include "lib/FFilter.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>
#include <vector>

class TDataSet;
class TDataSource;
class TExIniFile;

struct THledaniNode {
    QString Field;
    QString Value;
};

class THledani {
public:
    explicit THledani(TDataSource *source);

    std::vector<THledaniNode> Nodes;
    QString Title;
    // Bit 0: not case-sensitive; bit 1: not whole values (a text need only begin with the value).
    quint8 Options = 3;

    TDataSource *DataSource() const { return m_source; }
    TDataSet *DataSet() const;
    bool CaseSensitive() const { return !(Options & 1); }
    bool FullCompare() const { return !(Options & 2); }
    void SetOptions(bool caseSensitive, bool fullCompare);

    // One condition only, the options reset.
    void SetCondition(const QString &field, const QString &value);
    // The value of the first condition of the field (nothing without one).
    void SetValue(const QString &field, const QString &value);
    // Options and conditions of the other command, with a new title.
    void Assign(const THledani &other);
    // The options and each node's field and value, with a new title.
    void FromFilter(const TFFilter &filter);
    // Equalities joined by "and"; none without a data source.
    std::optional<TFFilter> ToFilter() const;
    // Moves the dataset to the first matching record; false (the record stays) when none matches
    // or the values do not fit the fields.
    bool Search();
    bool IsEmpty() const;
    bool IsEqual(const THledani &other) const;
    // (A='x')and(B=5), one condition bare; "; " and "(U,W)", "(W)", "(U)" for the display.
    QString GetText() const;
    QString GetDisplayText() const;

    // The command's section under the history section of its data source.
    QString Section() const;
    void Save(TExIniFile &ini) const;
    void Load(TExIniFile &ini);
    void Erase(TExIniFile &ini) const;

private:
    void NewTitle();
    QPointer<TDataSource> m_source;
};

class THledaniHist {
public:
    explicit THledaniHist(TDataSource *source);

    QStringList Titles;
    int Max = 3;
    bool CaseSensitive = false;
    bool FullCompare = false;

    void Load();
    // The command of the title at the index, loaded; none when there is no such title.
    std::unique_ptr<THledani> GetCommand(int index) const;
    // Stores the command at the top; an equal older one goes, and the oldest beyond the maximum.
    void Add(const THledani &command);
    void SetMax(int count);
    QString Section() const;

private:
    void WriteList(TExIniFile &ini) const;
    QString IniFileName() const;
    QPointer<TDataSource> m_source;
};
