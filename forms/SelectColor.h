#pragma once
// The colour dialog of the program: it opens on a colour, offers every colour, and keeps the
// user's sixteen custom colours between runs in the user's settings file.

#include "system/UserParams.h"

#include <QtGui/QColor>

class QWidget;

// The user's custom colours, section "TUserDefBarvy": lines "ColorA=RRGGBB" .. "ColorP=..."
// (the letter is the dialog's slot; a slot without a line is white).
class TUserDefBarvy : public TStringListIni {
public:
    // In the settings file of the user the windows serve.
    TUserDefBarvy();
    // The colour of slot 0..15 (white when not stored or unreadable).
    QColor Slot(int index) const;
    // Stores the sixteen colours as the lines of the list.
    void SetSlots(const QList<QColor> &colors);
};

// Opens the dialog on the colour with the stored custom colours; after OK the chosen colour (the
// dialog's custom colours are stored back), after Cancel the given one.
QColor SelectColor(const QColor &color, QWidget *parent = nullptr);
