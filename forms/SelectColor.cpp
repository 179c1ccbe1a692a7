/*
 * Shows the colour dialog with the user's custom colours and stores them again after OK. The
 * dialog's custom colours are shared by the whole process, so SelectColor fills all sixteen slots
 * from the stored list before each opening and reads them back before saving.
 */
#include "forms/SelectColor.h"

#include "forms/FormsHost.h"
#include "platform/ui/DialogService.h"

#include <QtWidgets/QColorDialog>

namespace {
constexpr int kSlots = 16;

QString SlotKey(int index) {
    return QStringLiteral("Color") + QChar(u'A' + index);
}
} // namespace

TUserDefBarvy::TUserDefBarvy()
    : TStringListIni(QStringLiteral("TUserDefBarvy"), FormsHost().UserIniFileName()) {}

QColor TUserDefBarvy::Slot(int index) const {
    // Slot 1 looks for "ColorB="; a line "colorb=ff8000" matches as well and is read as #ff8000.
    const QString prefix = SlotKey(index) + u'=';
    for (const QString &line : Lines)
        if (line.startsWith(prefix, Qt::CaseInsensitive)) {
            const QColor color(u'#' + line.mid(prefix.size()).trimmed());
            return color.isValid() ? color : QColor(Qt::white);
        }
    return QColor(Qt::white);
}

void TUserDefBarvy::SetSlots(const QList<QColor> &colors) {
    // Changes just the list in memory; SelectColor calls Save afterwards to keep it.
    Lines.clear();
    for (int i = 0; i < colors.size() && i < kSlots; ++i)
        Lines << SlotKey(i) + u'=' + colors[i].name(QColor::HexRgb).mid(1).toUpper();
}

QColor SelectColor(const QColor &color, QWidget *parent) {
    TUserDefBarvy stored;
    for (int i = 0; i < kSlots; ++i)
        QColorDialog::setCustomColor(i, stored.Slot(i));
    QColorDialog dialog(color, parent);
    if (DialogService::exec(dialog) != QDialog::Accepted)
        return color;
    QList<QColor> custom;
    for (int i = 0; i < kSlots; ++i)
        custom << QColorDialog::customColor(i);
    stored.SetSlots(custom);
    stored.Save();
    return dialog.selectedColor();
}
