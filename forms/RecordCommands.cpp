#include "forms/RecordCommands.h"

#include <QtGui/QAction>
#include <QtGui/QActionGroup>
#include <QtWidgets/QMenu>

namespace {

using R = TRecordRule;
using EC = TEditorCommand;

// The record and field menu, in menu order.
const TRecordCommandItem kItems[] = {
    {"miNavigator", "", "&Navigátor", "F12", "Otevřít seznam pro výběr hodnoty nebo kalkulačku ", "",
     R::Allowed, 0},
    {"mixNavigator", "", "mixNavigator", "Shift+F7", "", "", R::Allowed, rc::Hidden},
    {"N1", "", "", "", "", "", R::Always, rc::Separator},
    {"miVyberZaznamu", "", "&Výběr záznamů", "", "Výběr záznamů, hledání, historie filtrů", "Shift+F3",
     R::Context, rc::Submenu},
    {"miVyberZaznamuSep1", "miVyberZaznamu", "", "", "", "", R::Always, rc::Separator},
    {"miHledani", "miVyberZaznamu", "&Hledání", "F3", "Vyhledat záznam podle akuálního údaje", "", R::Always,
     0},
    {"miFiltr", "miVyberZaznamu", "&Filtr", "Alt+F3", "Zobrazit formulář pro zadání podmínky filtru", "",
     R::Always, 0},
    {"miVypnoutFiltr", "miVyberZaznamu", "&Vypnout filtr", "Ctrl+F3", "Vypnout nastavený filtr", "",
     R::FilterSwitch, 0},
    {"miPohledy", "", "&Pohledy", "", "Správce, editor a historie pohledů", "Shift+F5", R::Context,
     rc::Submenu},
    {"miPohledySep1", "miPohledy", "", "", "", "", R::Always, rc::Separator},
    {"miUpravaPohledu", "miPohledy", "&Úprava pohledu", "F5", "Otevřít editor aktuálního pohledu", "",
     R::Always, 0},
    {"miSpravcePohledu", "miPohledy", "&Správce pohledů", "Ctrl+Shift+F5", "Otevřít Správce pohledů", "",
     R::Always, 0},
    {"miSestavy", "", "&Sestavy", "", "Základní sestava, opis záznamů a Správce sestav", "Shift+F6",
     R::Context, rc::Submenu},
    {"miVychoziSestava", "miSestavy", "&Základní sestava", "F6",
     "Zobrazit sestavu nastavenou ve Správci sestav jako Základní sestava formuláře", "", R::DefaultReport,
     0},
    {"miOpis", "miSestavy", "&Opis", "Alt+Shift+F6", "Zobrazit sestavu Opis záznamů", "", R::ListReport, 0},
    {"miSpravceSestav", "miSestavy", "&Správce sestav", "Ctrl+P", "Otevřít Správce sestav", "", R::Always, 0},
    {"miFunkce", "", "&Funkce", "", "Funkce formuláře", "F10", R::Functions, rc::Submenu},
    {"N2", "", "", "", "", "", R::Always, rc::Separator},
    {"miZaznam", "", "&Záznam", "", "Vytvořit, uložit, smazat a označit záznam", "", R::Context, rc::Submenu},
    {"miNovy", "miZaznam", "&Nový", "Ctrl+N", "Vytvořit nový záznam", "", R::Always, 0, EC::New},
    {"miSmazat", "miZaznam", "&Smazat", "Ctrl+Y", "Smazat záznam", "", R::Always, 0, EC::Delete},
    {"miEditovat", "miZaznam", "&Editovat", "", "Změnit záznam", "Ins", R::Always, 0, EC::Edit},
    {"miZrusitZmeny", "miZaznam", "&Zrušit změny", "", "Zrušit změny v záznamu", "Esc", R::Always, 0,
     EC::Cancel},
    {"miUlozitAAktualizovat", "miZaznam", "&Uložit a aktualizovat", "F9",
     "Uložit záznam a aktualizovat obsah tabulky", "", R::Always, 0, EC::SaveAndRefresh},
    {"N3", "miZaznam", "", "", "", "", R::Always, rc::Separator},
    {"miOznacit", "miZaznam", "&Označit", "F8", "Označit záznam", "", R::Mark, 0, EC::ToggleMark},
    {"miOznacitVse", "miZaznam", "Označit &vše", "Shift+F8", "Zrušit označení všech záznamů", "", R::MarkAll,
     rc::Hidden},
    {"miUdaj", "", "&Údaj", "", "Nastavit třídění, tabelátor a duplikaci", "", R::Context, rc::Submenu},
    {"miTriditVzestupne", "miUdaj", "Třídit &vzestupně", "Ctrl+Alt+Z", "", "", R::SortAscending,
     rc::Checkable | rc::Radio, EC::SortAscending},
    {"miTriditSestupne", "miUdaj", "Třídit &sestupně", "Ctrl+Alt+S", "", "", R::SortDescending,
     rc::Checkable | rc::Radio, EC::SortDescending},
    {"miNetridit", "miUdaj", "&Netřídit", "Ctrl+Alt+N", "", "", R::NoSort,
     rc::Checkable | rc::Radio | rc::Checked, EC::NoSort},
    {"N4", "miUdaj", "", "", "", "", R::Always, rc::Separator},
    {"miDuplikovat", "miUdaj", "D&uplikovat", "", "Zkopirovat hodnotu údaje podle předchozího záznamu", "F4",
     R::Always, 0, EC::Duplicate},
    {"miNaplnitImplicitne", "miUdaj", "N&aplnit implicitně", "Shift+F4", "Nastavit základní hodnotu pro údaj",
     "", R::Always, 0, EC::DefaultValue},
    {"N5", "miUdaj", "", "", "", "", R::Always, rc::Separator},
    {"miTabelator", "miUdaj", "&Tabelátor", "Ctrl+Alt+T", "Nastavit příznak Tabelátor k údaji", "",
     R::TabStop, rc::Checkable},
    {"miDuplikace", "miUdaj", "&Duplikace", "Ctrl+Alt+D", "Nastavit příznak Duplikovat k údaji", "",
     R::Duplication, rc::Checkable},
    {"N6", "", "", "", "", "", R::Always, rc::Separator},
    {"miDataImport", "", "&Import", "", "Otevřít dialog pro výběr CSV souboru a průvodce importem dat ", "",
     R::Import, 0},
    {"miDataExport", "", "&Export", "", "Otevřít průvodce exportem dat", "", R::Export, 0},
    {"N7", "", "", "", "", "", R::Always, rc::Separator},
    {"miVzory", "", "V&zory", "", "Uložit, použít vzor a historie vzorů", "Ctrl+Alt+V", R::Context,
     rc::Submenu},
    // The window's templates stand before the separator (the data form adds them).
    {"miVzorySep1", "miVzory", "", "", "", "", R::Always, rc::Separator},
    {"miVzoryNovy", "miVzory", "&Vytvořit nový vzor", "Ctrl+Alt+C",
     "Vytvořit nový vzor podle aktuálního záznamu", "", R::Always, 0},
    {"miVzorySmazat", "miVzory", "&Smazat", "", "Otevřít okno pro výběr vzoru ke smazání.", "", R::Always, 0},
};

QString WithShownKey(const TRecordCommandItem &item, const QString &caption) {
    // Qt shows the text after a tab as the item's key.
    return *item.shownKey ? caption + u'\t' + QString::fromLatin1(item.shownKey) : caption;
}

bool Flag(const TRecordCommandItem &item, unsigned flag) {
    return (item.flags & flag) != 0;
}

} // namespace

QChar MenuNumberKey(int index) {
    return index < 10 ? QChar(u'0' + index) : QChar(char16_t(u'A' + index));
}

std::span<const TRecordCommandItem> RecordCommandItems() {
    return kItems;
}

const TRecordCommandItem *FindRecordCommand(const QString &name) {
    for (const TRecordCommandItem &item : kItems)
        if (name == QLatin1String(item.name))
            return &item;
    return nullptr;
}

TRecordCommandState RecordCommandState(const TRecordCommandItem &item, const TRecordCommandContext &c) {
    TRecordCommandState s;
    s.visible = !Flag(item, rc::Hidden);
    s.checked = Flag(item, rc::Checked);
    QString caption = item.Caption();
    const bool withContext = c.allowed && c.hasContext;
    switch (item.rule) {
    case R::Always:
        break;
    case R::Allowed:
        s.enabled = c.allowed;
        break;
    case R::Context:
        s.visible = s.enabled = withContext;
        break;
    case R::Functions:
        s.visible = c.functionsHaveItems && c.allowed;
        s.enabled = withContext;
        break;
    case R::SortAscending:
        s.enabled = c.sortable && c.nextSort == ssAscending;
        s.checked = c.sortable && c.sort == ssAscending;
        break;
    case R::SortDescending:
        s.enabled = c.sortable && c.nextSort == ssDescending;
        s.checked = c.sortable && c.sort == ssDescending;
        break;
    case R::NoSort:
        s.enabled = c.sortable && (c.nextSort == ssNotSorted || c.nextSort == c.sort);
        s.checked = c.sortable && c.sort == ssNotSorted;
        break;
    case R::TabStop:
        s.enabled = c.hasField;
        s.checked = c.tabStop;
        break;
    case R::Duplication:
        s.enabled = c.canDuplicate;
        s.checked = c.duplicate;
        break;
    case R::Mark:
        s.enabled = c.hasContext && c.marking;
        if (s.enabled && c.currentMarked)
            caption = QStringLiteral("Zrušit &označení");
        break;
    case R::MarkAll:
        s.enabled = c.hasContext && c.marking;
        if (s.enabled)
            caption = c.markedCount <= 0 ? QStringLiteral("Označit &všechny")
                                         : QStringLiteral("Zrušit označení &všech");
        break;
    case R::Export:
        s.visible = s.enabled = withContext && c.exportRight;
        break;
    case R::Import:
        s.visible = s.enabled = withContext && c.importRight;
        break;
    case R::FilterSwitch:
        s.enabled = c.filtered || c.keptFilter;
        caption =
            !c.filtered && c.keptFilter ? QStringLiteral("Zapnout filt&r") : QStringLiteral("Vypnout filt&r");
        break;
    case R::DefaultReport:
        if (!c.defaultReport)
            caption = QStringLiteral("&Základní sestava (opis)");
        break;
    case R::ListReport:
        s.visible = s.enabled = c.defaultReport;
        break;
    }
    s.caption = WithShownKey(item, caption);
    return s;
}

void BuildRecordCommandMenu(QMenu *menu, const std::function<void(const QString &, bool)> &onTrigger) {
    QActionGroup *sortGroup = nullptr;
    auto menuOf = [menu](const TRecordCommandItem &item) -> QMenu * {
        if (!*item.parent)
            return menu;
        auto *sub = menu->findChild<QMenu *>(QString::fromLatin1(item.parent));
        return sub ? sub : menu;
    };
    for (const TRecordCommandItem &item : kItems) {
        QMenu *target = menuOf(item);
        QAction *action = nullptr;
        if (item.IsSeparator()) {
            action = target->addSeparator();
        } else if (Flag(item, rc::Submenu)) {
            QMenu *sub = target->addMenu(WithShownKey(item, item.Caption()));
            sub->setObjectName(item.Name());
            action = sub->menuAction();
        } else {
            action = target->addAction(WithShownKey(item, item.Caption()));
            if (*item.shortcut)
                action->setShortcut(
                    QKeySequence(QString::fromLatin1(item.shortcut), QKeySequence::PortableText));
            // The keys are only shown here: the data controls and the main window own them.
            action->setShortcutContext(Qt::WidgetShortcut);
            const QString name = item.Name();
            QObject::connect(action, &QAction::triggered, menu,
                             [onTrigger, name](bool checked) { onTrigger(name, checked); });
        }
        action->setObjectName(item.Name());
        action->setToolTip(QString::fromUtf8(item.hint));
        action->setStatusTip(QString::fromUtf8(item.hint));
        action->setCheckable(Flag(item, rc::Checkable));
        action->setChecked(Flag(item, rc::Checked));
        action->setVisible(!Flag(item, rc::Hidden));
        if (Flag(item, rc::Radio)) {
            if (!sortGroup)
                sortGroup = new QActionGroup(menu);
            sortGroup->addAction(action);
        }
    }
}

QAction *RecordCommandAction(const QMenu *menu, const QString &name) {
    for (QAction *action : menu->findChildren<QAction *>(name))
        return action;
    if (auto *sub = menu->findChild<QMenu *>(name))
        return sub->menuAction();
    return nullptr;
}

void CopyRecordCommandStates(const QMenu *from, QMenu *to) {
    for (const TRecordCommandItem &item : kItems) {
        QAction *source = RecordCommandAction(from, item.Name());
        QAction *target = RecordCommandAction(to, item.Name());
        if (!source || !target)
            continue;
        target->setVisible(source->isVisible());
        target->setEnabled(source->isEnabled());
        if (target->isCheckable()) {
            if (QActionGroup *group = target->actionGroup())
                group->setExclusive(false);
            target->setChecked(source->isChecked());
            if (QActionGroup *group = target->actionGroup())
                group->setExclusive(true);
        }
        if (!item.IsSeparator())
            target->setText(source->text());
    }
}

void TidyRecordCommandSeparators(QMenu *menu) {
    QAction *lastVisible = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator() && (!lastVisible || lastVisible->isSeparator()))
            action->setVisible(false);
        if (action->isVisible())
            lastVisible = action;
        if (QMenu *sub = action->menu())
            TidyRecordCommandSeparators(sub);
    }
    if (lastVisible && lastVisible->isSeparator())
        lastVisible->setVisible(false);
}

void ApplyRecordCommandStates(QMenu *menu, const TRecordCommandContext &context) {
    for (const TRecordCommandItem &item : kItems) {
        QAction *action = RecordCommandAction(menu, item.Name());
        if (!action)
            continue;
        if (item.IsSeparator()) {
            action->setVisible(true);
            continue;
        }
        const TRecordCommandState s = RecordCommandState(item, context);
        action->setVisible(s.visible);
        action->setEnabled(s.enabled);
        if (action->isCheckable()) {
            // An exclusive group cannot clear its last check mark.
            if (QActionGroup *group = action->actionGroup())
                group->setExclusive(false);
            action->setChecked(s.checked);
        }
        action->setText(s.caption);
    }
    for (QActionGroup *group : menu->findChildren<QActionGroup *>())
        group->setExclusive(true);
}
