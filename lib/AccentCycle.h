#pragma once
// The accent cycle of typed letters: F4 in a text edit steps the letter before the caret
// through its accented forms and back to the plain letter (a, á, â, ä, ă, ą, a), so that
// letters with diacritics can be typed on any keyboard layout. Every form is a character
// of Windows-1250, the code page the texts are stored in.

#include <QtCore/QChar>

// The next character of the character's cycle; a character outside every cycle unchanged.
QChar NextAccentChar(QChar c);
