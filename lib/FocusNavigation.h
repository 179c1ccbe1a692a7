#pragma once
// Moving the focus between the controls of a form and copying a field's value from the
// previous record: what the keyboard convention of the data controls is built on.
//
// FindNextControl searches the form's tab-order list (every focusable widget of the window in
// focus-chain order). A candidate must be able to take the focus (visible, enabled, a focus
// policy), must not be a push button, a grid (table view) or a tree view, and must have tab
// focus, except in tab-mark mode: when the starting control is a data edit whose field hub
// has tabulator marks and some data control of the form shows a marked field, a data edit,
// check box or radio group is a candidate only when its field carries the mark.

#include <QtCore/QVariant>

#include <functional>

class QWidget;
class TDataSet;
class TField;
class TFFieldsInfo;
class TInterfaceToMarkedRows;

enum TFocusDirection : int {
    fdFirst = 0,
    fdLast = 1,
    fdNext = 2,  // no wrap-around
    fdPrior = 3, // no wrap-around
    fdAbove = 4, // nearest control above, by position
    fdBelow = 5, // nearest control below, by position
};

// The control that should take the focus, or `control` itself when there is none (also for
// a direction outside 0 .. 5).
QWidget *FindNextControl(QWidget *control, int direction);

// What a data control shows: its marks adapter, its field hub and its field (all null for
// other widgets and for nullptr).
void GetDataControlInfo(QWidget *control, TInterfaceToMarkedRows *&adapter, TFFieldsInfo *&fieldsInfo,
                        TField *&field);
// The same for the application's focused widget.
void GetActiveDataControlInfo(TInterfaceToMarkedRows *&adapter, TFFieldsInfo *&fieldsInfo, TField *&field);

using TDuplicateQuery = std::function<void(TField *field, const QVariant &newValue, bool &canRewrite)>;
// Copies the field's value from the previous record into the current one, keeping whatever
// else the user typed into the current record; true when a value was written. On the first
// record (nothing before it) the record stays as it was and false is returned.
bool DuplicateFieldValue(TDataSet *dataSet, TField *field, const TDuplicateQuery &query);
