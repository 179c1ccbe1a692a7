// The sample firm with double entry that the pictures of register windows are drawn over, rows
// for its tables, and the saving of a picture.

#pragma once

#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <initializer_list>
#include <memory>

class QMainWindow;
class QMdiArea;
class QSize;
class QWidget;
class TBoFirma;
class TSystemApp;
class TTable;
class TdmC;
class TdmG;
class TdmL;

// Rows of a table of the folder, text values by field name: numbers with a dot, "T" for a true
// flag; an empty text leaves the field empty.
void ShotRows(const QString &folder, const char *file, std::initializer_list<const char *> fields,
              std::initializer_list<std::initializer_list<const char *>> rows);

// Opens the unit settings (LFIRMA.DB) of the folder on their one row, made when missing, in edit;
// the caller sets the fields and posts.
void ShotEditSettings(TTable &settings, const QString &folder);

// Makes the empty tables of module C in the unit and the work folder of the posting pages, names
// the cash agenda "Pokladna" and keeps the unit's books in CZK; returns the folder of module C.
QString ShotPrepareModuleC(const QString &unit);

// Installs the data module C, connects it to the unit and gives it its posting engine; null (and
// the picture's failure written on stdout) when it does not connect.
TdmC *ShotConnectModuleC(const QString &unit, const char *picture);

// The goods of the printables' pictures: KODY.DB with two EAN-8 codes and their names.
void MakeShotGoods(const QString &path);

// Draws the widget into a PNG file once its pending events are handled, and says so on stdout.
bool ShotSave(QWidget *widget, const QString &path);

// Gives the frame a grey workspace, shows it at the size and makes the workspace the forms' own
// (the caller gives it back with FormsHost().SetWorkspace(nullptr) when its windows are closed).
QMdiArea *ShotWorkspace(QMainWindow &frame, const QSize &size);

// A system in a temporary folder with its administrator signed in and the firm "Truhlářství Dub"
// (a legal person). The caller may describe the firm further through Firma() before MakeUnit()
// saves it and makes its empty tables of module L; Open() then opens the firm as the current unit
// with the data modules G, Lsys and L. The destructor closes the unit and puts the previous system
// back.
class TShotFirm {
public:
    explicit TShotFirm(void (*makeGlobalFolders)(const QString &root));
    ~TShotFirm();
    TShotFirm(const TShotFirm &) = delete;
    TShotFirm &operator=(const TShotFirm &) = delete;

    TBoFirma &Firma() { return *m_firma; }
    // Saves the firm and makes its tables; returns the firm's data folder.
    QString MakeUnit();
    QString Unit() const { return m_unit; }
    QString L() const { return m_unit + QStringLiteral("/LDATA/L"); }
    QString S() const { return m_unit + QStringLiteral("/LDATA/S"); }
    // Opens the unit; a failure is written on stdout.
    bool Open();
    TdmG *G() const { return m_g; }
    TdmL *DmL() const { return m_l; }

private:
    QTemporaryDir m_root;
    std::unique_ptr<TSystemApp> m_previousApp;
    std::unique_ptr<TBoFirma> m_firma;
    QString m_unit;
    TdmG *m_g = nullptr;
    TdmL *m_l = nullptr;
    bool m_open = false;
};

// Reports: previews the definition through the report run and writes page 1 of the preview as
// a PNG file at path; says on stdout whether it did.
class TReportRec;
struct TReportRunRequest;
bool ShotReportPage(TReportRec &definition, const TReportRunRequest &request, const QString &path);
