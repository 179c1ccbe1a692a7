#pragma once
// Single values read from the global tables of the global data module (dmG): tax offices,
// municipality data of a postcode, VAT rates valid on a date, working days and the metadata
// row of a table.
//
// The routines search the shared table components of dmG without disturbing a window that
// shows the same table: index, filter, position and controls are put back afterwards (also
// when the search raises). While a window holds a changed record of the table, the search
// runs on a second cursor of the same file, so the change stays untouched and the stored row
// is read.
//
// Every output is cleared (empty, 0, False) before the search: a missing row is a normal
// outcome and leaves the outputs cleared. Without a global data module nothing is found.

#include "platform/core/TDateTime.h"

#include <QtCore/QString>

// ---- tax offices ("GFINURAD.DB", by CisloFU) ----
bool GetFinancniUrad(int cisloFU, QString &nazev, QString &ulice, QString &psc, QString &misto,
                     QString &telefon, QString &fax, QString &matrika, int &uid);
// The office's Nazev; empty when there is none.
QString GetNazevFU(int cisloFU, QString &nazev);

// ---- municipalities ("GOBCE.DB", the postcode's main post office) ----
// The postcode is trimmed; one longer than 5 characters gives an empty value.
void GetObecNazev(const QString &psc, QString &value);
void GetObecOkres(const QString &psc, QString &value);
// CisloFU as text.
void GetObecCisloFU(const QString &psc, QString &value);

// ---- VAT rates ("GDPH.DB", the latest row whose DatumOd is not after the date) ----
// False (and everything cleared) for a date before the first row.
bool GetDPHRadek(TDateTime date, double &sazbaDPHz, double &sazbaDPHs, QString &oznDPHz, QString &oznDPHs,
                 QString &oznDPH0, QString &zkrDPHz, QString &zkrDPHs, QString &zkrDPH0, TDateTime &zmeneno,
                 QString &vyber, int &uid);
bool GetSazbyDPH(TDateTime date, double &sazbaDPHz, double &sazbaDPHs, QString &oznDPHz, QString &oznDPHs,
                 QString &oznDPH0);
bool GetHodnotySazebDPH(TDateTime date, double &sazbaDPHz, double &sazbaDPHs);
bool GetZkratkyDPH(TDateTime date, QString &zkrDPHz, QString &zkrDPHs, QString &zkrDPH0);

// ---- working days ----
// Saturday, Sunday, Good Friday, Easter Monday, or a day that "GSVATKY.DB" marks as a public holiday (a day
// without a row there is a working day).
bool JeNepracovniDen(TDateTime date);
// The first working day from the date onwards (the date itself when it is one).
TDateTime DalsiPracovniDen(TDateTime date);

// ---- table metadata ("GZTABLES.DB", by TableName) ----
bool GetTabulkaInfo(const QString &tableName, QString &displayLabelDU, QString &displayLabelJU,
                    QString &displayLabelPU, QString &type, bool &ko, bool &dk, bool &du);
bool GetTabulkaVerze(const QString &tableName, bool &ko, bool &dk, bool &du);
