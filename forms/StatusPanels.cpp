/*
 * Supplies the small pictures of the status displays and the widgets that draw them: a panel with
 * the selection text and a tab bar with icons. Pictures come from the compiled-in resources; the
 * status set is loaded once and shared, while message and access pictures are loaded on request.
 */
#include "forms/StatusPanels.h"

#include "system/AccessRights.h"

#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QShortcutEvent>
#include <QtWidgets/QMenuBar>

// Outside any namespace: the macro declares the resource's initialiser where it stands.
static void InitImageResources() {
    Q_INIT_RESOURCE(formimages);
}

namespace {

constexpr int kImageSize = 14;

QPixmap LoadImage(const QString &name) {
    InitImageResources();
    return QPixmap(QStringLiteral(":/formimages/%1.xpm").arg(name));
}

} // namespace

const QList<QPixmap> &StatusImages() {
    // Built at the first call, because a QPixmap needs the running application. The names must
    // stand in the order of the si constants, which index this list.
    static const QList<QPixmap> images = [] {
        static const char *const names[siCount] = {
            "EditMode",      "InsertMode",   "BrowseMode",   "FiltrMode",
            "AppendMode",    "ZalSeznam",    "ZalPolozkyOn", "ZalPolozkyOff",
            "ZalDetailOn",   "ZalDetailOff", "ZalVse",       "ZauctovaniOnRucne",
            "ZauctovaniOff", "ZalTextyOn",   "ZalTextyOff",  "ZauctovaniOnAuto"};
        QList<QPixmap> list;
        for (const char *name : names)
            list << LoadImage(QLatin1String(name));
        return list;
    }();
    return images;
}

QPixmap MessageKindImage(int kind) {
    static const char *const names[] = {"bmpERR", "bmpWARN", "bmpTIP"};
    return kind >= 0 && kind < 3 ? LoadImage(QLatin1String(names[kind])) : QPixmap();
}

QPixmap AccessLevelImage(int level) {
    const QStringList &names = RightImageNames();
    return level >= 0 && level < names.size() ? LoadImage(names[level]) : QPixmap();
}

void TSelectionPanel::SetState(const QString &text, bool filtered) {
    m_filtered = filtered;
    setText(text);
    // Needed when the filter flag changes but the text stays the same.
    update();
}

void TSelectionPanel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    int x = 3;
    // The 14 pixel picture starts at 2 and is followed by a gap of 3, so the text begins at 19
    // instead of 3. In a panel 22 high the picture stands at y 4.
    if (m_filtered) {
        p.drawPixmap(2, (height() - kImageSize) / 2, StatusImages()[siFiltrMode]);
        x = 2 + kImageSize + 3;
        p.setPen(QColor(Qt::red));
    } else {
        p.setPen(palette().color(QPalette::WindowText));
    }
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

TTabSet::TTabSet(QWidget *parent) : QTabBar(parent) {
    setIconSize(QSize(kImageSize, kImageSize));
}

void TTabSet::RefreshImages() {
    for (int i = 0; i < count(); ++i)
        SetImage(i);
}

void TTabSet::tabInserted(int index) {
    QTabBar::tabInserted(index);
    SetImage(index);
}

// A mnemonic shared by a tab and a menu title goes to the menu: the title is activated and the
// event ends here, so the tab is not selected. Hidden or disabled titles leave the key to the tab
// bar.
bool TTabSet::event(QEvent *event) {
    if (event->type() == QEvent::Shortcut) {
        const QKeySequence key = static_cast<QShortcutEvent *>(event)->key();
        if (QMenuBar *bar = window()->findChild<QMenuBar *>())
            for (QAction *title : bar->actions())
                if (title->isVisible() && title->isEnabled() &&
                    QKeySequence::mnemonic(title->text()) == key) {
                    bar->setActiveAction(title);
                    return true;
                }
    }
    return QTabBar::event(event);
}

void TTabSet::SetImage(int index) {
    // Without a callback, or with an index outside the pictures, the tab's icon is cleared.
    const int image = ImageIndex ? ImageIndex(index) : -1;
    setTabIcon(index, image >= 0 && image < siCount ? QIcon(StatusImages()[image]) : QIcon());
}
