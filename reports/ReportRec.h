#pragma once
// A report definition (TReportRec): a small ini file in the folder of its report group whose
// name carries its parts:
//
//     prefix, code, "@", [digits and letters, "@"], display name, ".txt"
//
// The prefix orders the definitions of a group; the code's first character chooses the icon and
// its second tells the origin (S supplied, K a user's copy, R supplied with an edited template,
// X a copy with an edited template, U another deletable one); the digits are the default-report
// flags, the letters the organisation types the definition is listed for ("G": always, also
// without an open unit; none: for every type).
//
// The file is read through the shared ini images; only the default flags change its name, and a
// rename never replaces an existing file.

#include "platform/core/TDateTime.h"
#include "system/GenUtils.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <vector>

class QObject;
class TFTable;
class TQuery;
class TReportGroup;
class TReportRec;
class TReportTemplate;

// The default-report flags: a set of eight elements in one byte. Element 0 is "no accounting
// unit open", 1 a household (H), 2 a single-entry unit (J), 3 every other type (P and the other
// double-entry types), 4 type C; 5 to 7 are not used.
using TDefaultFlags = quint8;
constexpr TDefaultFlags DefaultFlag(int element) {
    return TDefaultFlags(1u << element);
}
// "0" when element 0 is set (the others are not written); empty for the empty set; else the set
// shifted right by one bit as a decimal number.
QString DefaultFlagsToText(TDefaultFlags flags);
// The reverse: a text that is not a number gives the empty set, "0" the set of element 0 alone.
TDefaultFlags TextToDefaultFlags(const QString &text);
// Whether an accounting unit is open; its organisation type letter in typ (empty when none).
bool OpenUnitType(QString &typ);
// The report types that print VAT records (the checks of VAT records with equal amounts).
bool IsVatReportType(int type);
// The element of the running program's kind: 0 without an open unit, 1 for "H", 2 for "J", 4
// for "C", 3 for any other type.
int CurrentDefaultElement();

// The print settings of a definition.
struct TReportPrintSettings {
    QString Printer;
    int Kopii = 1;
    int RozsahTisku = 4;
    TFTable *Table = nullptr; // named by ZdrojOznacenychZaznamu; null when none is found
};

// Left, top, right and bottom margins in millimetres.
using TReportMargins = std::array<int, 4>;

// A smaller format placed on the page (a run's, ReportRun.h): its height and width in millimetres and its
// position (1 right at the top, 2 right in the middle, 3 left at the bottom, other: none).
struct TSmallFormat {
    bool On = false;
    int Height = 0;
    int Width = 0;
    int Position = 0;
};

class TReportRec {
public:
    // A definition without a file (the stand-alone one of the grid printouts) or of a group.
    explicit TReportRec(TReportGroup *group = nullptr) : m_group(group) {}

    // Takes the parts from a file name (no folder); false when the name has no "@" or fewer than
    // two characters before it (the parts then stay as they were).
    bool ParseFileName(const QString &fileName);
    // The file name of the parts: digits always before letters.
    QString BuildFileName() const;

    const QString &Prefix() const { return m_prefix; }
    const QString &Code() const { return m_code; }
    TDefaultFlags DefaultFlags() const { return m_flags; }
    const QString &Letters() const { return m_letters; }
    // The display name: the name part of the file name.
    const QString &GetNazev() const { return m_nazev; }
    TReportGroup *Group() const { return m_group; }

    // A copy the user may delete (origin K, U or X).
    bool IsUserCopy() const;
    // The template was changed and may be restored from its backup (origin R or X).
    bool IsTemplateEdited() const;
    // The tree icon of the report manager's image list.
    int IconIndex() const;
    // The default for the running program's kind (without an open unit the flags must be
    // exactly element 0).
    bool IsDefault() const;
    // Listed for the open unit: letters with "G", or an open unit whose type is among the
    // letters (or the letters are empty); a report of VAT records only for a unit that pays VAT.
    bool IsListed() const;

    // The definition's folder (its group's) and file, as spelled on disk where they exist;
    // empty without a group.
    QString Folder() const;
    QString FileName() const;
    // Empty when [Nastaveni] Predloha is empty; else the folder, PredlohaDir ("Predlohy") and
    // Predloha.
    QString TemplatePath() const;
    // [Nastaveni] Typ; -1 when missing or not a number.
    int ReportType() const;
    TReportPrintSettings ReadPrintSettings() const;

    // Sets or clears the element of the running program's kind and moves the file to the new
    // name. A name that cannot be taken (another file has it, the folder cannot be written, the
    // file is gone) keeps the old parts and shows "Chyba při aktualizaci definičního souboru
    // \n<old path>"; false then.
    bool SetDefault(bool on);

    // The first of the placeholders "%%Rozsah" ("and " and the range) and "%%WhereRozsah" ("WHERE "
    // and the range) that the text holds, every occurrence; an empty range removes them.
    static QString SubstituteRange(const QString &sql, const QString &range);

    // After a design run changed the template: origin S becomes R and K becomes X, and the file
    // takes its new name; false (with the old code and the message of SetDefault) when it
    // cannot.
    bool MarkTemplateEdited();
    // After the template was restored from its backup: R becomes S and X becomes K again.
    bool MarkTemplateRestored();

private:
    // Moves the file from the old path to the name the parts give now; the message of
    // SetDefault and false when that name cannot be taken.
    bool MoveToBuiltName(const QString &oldPath);
    // The origin letter (the code's second character) from -> to for both pairs, with the move;
    // true when the code holds neither letter.
    bool ChangeOrigin(QChar from1, QChar to1, QChar from2, QChar to2);

    TReportGroup *m_group;
    QString m_prefix;
    QString m_code;
    TDefaultFlags m_flags = 0;
    QString m_letters;
    QString m_nazev;
};
