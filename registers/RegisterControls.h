#pragma once
// Small helpers of the registers' windows: the choice of a health insurance company and the
// editability of data edits. The services without windows are in RegisterServices.h.

class QString;
class TFDBEdit;

// The choice of one of the health insurance companies; kod preselects its line. True on OK
// with the chosen code and name; false when cancelled or no choice dialog is available.
bool VyberZdravotniPojistovnu(QString &kod, QString &nazev);

// Unless the edit has the focus: read-only and tab stop by editable, the window colour when
// editable, else the button face.
void NastavEditovatelnost(TFDBEdit *edit, bool editable);
// The same for an edit of a field given as read only (nothing without an edit).
void NastavEditovatelnostPole(TFDBEdit *edit, bool jenProCteni);
