/*
 * Offers the fixed list of insurance companies in a choice dialog and switches edits between
 * editable and read-only looks.
 */
#include "registers/RegisterControls.h"

#include "forms/FormsProviders.h"
#include "lib/DBControls.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QPalette>
#include <QtWidgets/QApplication>

namespace {

// Every line must be the code, one blank and the name, because the chosen line is split at its
// first blank.
const char16_t *const kPojistovny[] = {
    u"111 Všeobecná zdravotní pojišťovna České republiky, Praha",
    u"201 Vojenská zdravotní pojišťovna České republiky, Praha",
    u"205 Hutnická zaměstnanecká pojišťovna, Ostrava",
    u"207 Oborová zdravotnická pojišťovna zaměstnanců bank a pojišťoven, Praha",
    u"209 Zaměstnanecká pojišťovna ŠKODA, Mladá Boleslav",
    u"211 Zdravotní pojišťovna Ministerstva vnitra ČR, Praha",
    u"212 Stavební zdravotní pojišťovna, Praha",
    u"213 Revírní bratrská pokladna, Ostrava",
    u"214 Regionální zdravotní pojišťovna REZAPO, Brno",
    u"217 Zdravotní pojišťovna METAL-ALIANCE, Praha",
    u"221 Mendlova zdravotní pojišťovna, Jihlava",
    u"222 Česká národní zdravotní pojišťovna, Praha",
};

} // namespace

bool VyberZdravotniPojistovnu(QString &kod, QString &nazev) {
    QStringList lines;
    int index = 0;
    for (const char16_t *line : kPojistovny) {
        lines << QString::fromUtf16(line);
        // The blank after the code stops a partial code such as "11" from matching "111". Without
        // a match the first line stays preselected.
        if (!kod.isEmpty() && lines.last().startsWith(kod + u' ') && index == 0)
            index = int(lines.size()) - 1;
    }
    const int chosen = FormsProviders().Dialogs().ShowMsgListChoice(
        QStringLiteral("Vyberte zdravotní pojišťovnu"), lines, index);
    if (chosen < 0 || chosen >= lines.size())
        return false;
    const QString &line = lines[chosen];
    // A line "111 Name, Praha" gives the code "111" and the name "Name, Praha".
    const qsizetype blank = line.indexOf(u' ');
    kod = line.left(blank);
    nazev = line.mid(blank + 1);
    return true;
}

void NastavEditovatelnost(TFDBEdit *edit, bool editable) {
    // The edit in which the user is typing keeps its state; the caller has to call again once the
    // focus has left.
    if (!edit || edit->hasFocus())
        return;
    edit->SetReadOnly(!editable);
    // A read-only edit leaves the tab order but can still be clicked, for example to copy its
    // text.
    edit->setFocusPolicy(editable ? Qt::StrongFocus : Qt::ClickFocus);
    // The class's own palette: the edit's palette already carries the colour set last time.
    const QPalette palette = QApplication::palette(edit);
    edit->SetBaseColor(palette.color(editable ? QPalette::Base : QPalette::Button));
}

void NastavEditovatelnostPole(TFDBEdit *edit, bool jenProCteni) {
    NastavEditovatelnost(edit, !jenProCteni);
}
