#pragma once
// Small values that windows remember per user between runs, kept in the logged-on user's
// settings file (TBoUser::GetIniFileName) in a section named after the concrete class:
//
//   class           section             keys
//   TQParametr      "Params." + Name()  "Val": the value as text
//   TQParametrHist  "Params." + Name()  "Val"; "Cnt"; "0", "1", ...: the history, newest first
//   TStringListIni  IniSection()        "Cnt"; "0", "1", ...: the lines
//
// A window makes the object, loads it, reads or changes it, saves it and lets it go:
//
//   THistZipName names;        // a TQParametrHist with Name() "THistZipName"
//   names.Load();
//   names.SetValue(chosenFile);
//   names.Save();
//
// A stored value always comes back as a string. A settings file that cannot be read, or holds
// values of the wrong type, gives the defaults: an empty history, an empty list.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

class TExIniFile;

class TQParametr {
public:
    TQParametr() = default;
    virtual ~TQParametr() = default;
    TQParametr(const TQParametr &) = delete;
    TQParametr &operator=(const TQParametr &) = delete;

    // The value as set; an invalid QVariant while unassigned.
    const QVariant &Value() const { return m_value; }
    bool Assigned() const { return m_assigned; }
    virtual void SetValue(const QVariant &value);
    // The value, or Default() while it is unassigned.
    QVariant GetValue() const;

    // The concrete class's name; it names the section.
    virtual QString Name() const = 0;
    // The logged-on user's settings file.
    virtual QString IniFileName() const;
    // "Params." followed by Name().
    virtual QString Section() const;
    // Puts the value into effect; the base has nothing to do and says false.
    virtual bool DoApply();
    // Null in the base.
    virtual QVariant Default() const;
    // The default as text; empty for an empty or Null default.
    virtual QString DefaultText() const;
    virtual void ReadFrom(TExIniFile &ini);
    virtual void WriteTo(TExIniFile &ini);

    // WriteTo / ReadFrom on the settings file. Load keeps the defaults when the file cannot be
    // read (a warning in the log); Save raises what the ini layer raises.
    void Save();
    void Load();
    // DoApply; an exception of the program is shown in an error box as
    // Name() + ".Apply: " + its message, and gives false.
    bool Apply();

private:
    QVariant m_value;
    bool m_assigned = false;
};

class TQParametrHist : public TQParametr {
public:
    // Sets the value and adds it to the history.
    void SetValue(const QVariant &value) override;
    void ReadFrom(TExIniFile &ini) override;
    void WriteTo(TExIniFile &ini) override;

    const QStringList &History() const { return m_history; }
    int MaxHistory() const { return m_maxHistory; }
    // A negative maximum means no limit.
    virtual void SetMaxHistory(int count) { m_maxHistory = count; }
    // Puts the value's text first: an entry equal to it (letter case ignored unless
    // CaseSensitive) moves to the top and the result is false; a new one is inserted and the
    // oldest dropped beyond MaxHistory, and the result is true. An empty text changes nothing
    // (true).
    virtual bool AddToHistory(const QVariant &value);
    // Removes the entry equal to the value's text; a current value equal to it becomes "".
    void RemoveValue(const QVariant &value);
    bool CaseSensitive() const { return m_caseSensitive; }
    void SetCaseSensitive(bool value) { m_caseSensitive = value; }
    // Entries read back that name no existing folder / file are dropped.
    bool OnlyExistingDirs() const { return m_onlyExistingDirs; }
    void SetOnlyExistingDirs(bool value) { m_onlyExistingDirs = value; }
    bool OnlyExistingFiles() const { return m_onlyExistingFiles; }
    void SetOnlyExistingFiles(bool value) { m_onlyExistingFiles = value; }
    // SetValue with each line, in order: the last line ends up current and first.
    void AddStrings(const QStringList &lines);

private:
    QStringList m_history;
    int m_maxHistory = 15;
    bool m_caseSensitive = false;
    bool m_onlyExistingDirs = false;
    bool m_onlyExistingFiles = false;
};

// A list of texts stored in one section. It loads itself when made and saves itself when it
// goes (a failed save is reported in an error box by the ini layer; nothing is raised).
class TStringListIni {
public:
    // section: the concrete class's name; iniFileName: empty for the user's settings file.
    explicit TStringListIni(const QString &section, const QString &iniFileName = QString());
    virtual ~TStringListIni();
    TStringListIni(const TStringListIni &) = delete;
    TStringListIni &operator=(const TStringListIni &) = delete;

    QStringList Lines;

    QString GetIniFileName() const;
    const QString &IniSection() const { return m_section; }
    // Writes the section and flushes the file to disk.
    void Save();
    // Appends the stored lines to those in the list; an unreadable file adds nothing.
    void Load();
    // Erases the section, then "Cnt" and the lines.
    void SaveToIni(TExIniFile &ini) const;
    // Appends "0" .. "Cnt"-1, empty ones included.
    void LoadFromIni(const TExIniFile &ini);

private:
    QString m_section;
    QString m_iniFileName;
};
