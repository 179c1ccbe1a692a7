#pragma once
// The windows of module C as the program reaches them: their openers, their link in the finder
// chain of window classes, their restore at start-up and the jump from a document to its
// journal rows. The windows come with their own changes; each registers its creator with the
// forms host under its class name, and an opener of a class without a creator makes nothing.
//
// An opener brings the open window of its class forward and answers true ("already open"), or
// has the window made under the wait cursor and answers false.

#include <QtCore/QString>

class TExIniFile;
class TfmAbs;

bool ShowCPokladna();
bool ShowCIntDokl();
bool ShowCBanka();
bool ShowCPrevPrik();
bool ShowCPZ();
bool ShowCDenik();
bool ShowCUzavOp();

// The open window of "TfmCPZ" or "TfmCDenik" (any letter case; known true): with open its opener
// runs and alreadyOpen is its answer, else alreadyOpen is false. Any other class goes on to the
// finder of module L with the same arguments, whose answers come back.
TfmAbs *FindCForm(const QString &className, bool &alreadyOpen, bool open, bool &known);

// Re-creates the windows of module C that section "StartUp" lists (only with a unit open), in
// the order cash desk, bank statements, payment orders, receivables and payables, internal
// documents (not in a household), journal, closing operations (single entry only).
void RestoreCForms(TExIniFile &ini);

// Opens the journal with every series shown and moves it to the first row of the document line;
// without such a row a warning under the caption says whether the journal's filter hides it.
void ShowCDenikDoklad(const QString &caption, const QString &rada, const QString &cislo, int klic);
