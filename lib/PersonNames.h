#pragma once
// The split of a person's full name as it is written in registers and old data ("Ing.Jan
// Novák, CSc.", "pan Novák"): academic titles, the first word, the rest (the surname) and the
// degree written after the surname. Report templates take the parts apart with it, and the
// conversion of older data uses it the same way.

#include <QtCore/QString>

struct TJmenoOsoby {
    QString Titul;   // "Ing.", "JUDr.Ing.": the titles found, each with its dot
    QString Jmeno;   // the first word without its titles
    QString Zbytek;  // what follows the first blank, without the degree
    QString Hodnost; // "CSc.": the degree and what follows it (at most 30 characters)
};

// Without a blank the whole name is the first word. Otherwise the first word is what stands
// before the first blank: the part of it up to its last dot (unless that dot is its first
// character) is searched for titles (Ing, JUDr, MUDr, RNDr, MVDr, PaeDr, PhDr, PhMr, Dr, Prof,
// Bc, Mgr in this order, any letter case); each title found is taken out with the dot behind
// it and put in front of those found before, in the list's spelling. What else stands there
// goes back before the first word unless it is "p.", "pí." and the like; a first word "pan" or
// "paní" becomes empty. In the rest, the first degree of CSc, DrSc, PhD, MBA (any letter case)
// that stands as a word of its own is cut off with everything after it; the rest keeps what
// stands before it, trimmed and without a trailing comma.
TJmenoOsoby RozdelJmenoOsoby(const QString &celeJmeno);
