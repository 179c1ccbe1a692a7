/*
 * Builds the context menu of the data controls, keeps its items in step with the control that has
 * the focus, and carries out their commands. The object names given to the items in the
 * constructor tie the parts together: UpdateItems finds items by them, and MenuItemClick chooses
 * the action by them. UpdateItems has to run before the menu opens, because it alone stores the
 * control that later clicks act on. ReadEditorContext gathers the state of that control and is
 * called afresh for the refresh and for each command, so a click works on the state at that moment
 * rather than on what the menu showed.
 */
#include "lib/FEdPopMenu.h"

#include "lib/DBControls.h"
#include "lib/DataSetUtils.h"
#include "lib/FDBGrid.h"
#include "lib/FieldsInfo.h"
#include "lib/FocusNavigation.h"
#include "lib/MarkedRows.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/ui/ControlEvents.h"

#include <QtGui/QActionGroup>
#include <QtWidgets/QApplication>

TFEdPopMenu::TFEdPopMenu(QWidget *parent) : QMenu(parent) {
    // QMenu by default hides a separator at the very start, so this one appears only once an
    // action is inserted ahead of it.
    addSeparator();
    Add(this, QStringLiteral("&Úprava pohledu"), "miUpravaPohledu", QKeySequence(Qt::Key_F5));
    // Starts out empty. A submenu's own action does not pass through Add, so it gets its name here
    // and has no click handler; items put into the submenu later need their own connection.
    QMenu *views = addMenu(QStringLiteral("&Pohledy"));
    views->menuAction()->setObjectName(QStringLiteral("miPohledy"));
    views->menuAction()->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F5));
    addSeparator();
    Add(this, QStringLiteral("&Sestavy"), "miSestavy");
    Add(this, QStringLiteral("F&unkce"), "miFunkce");
    Add(this, QStringLiteral("&Navigátor"), "miNavigator");
    addSeparator();
    QMenu *record = addMenu(QStringLiteral("&Záznam"));
    record->menuAction()->setObjectName(QStringLiteral("miZaznam"));
    Add(record, QStringLiteral("&Nový"), "miNovy", QKeySequence(Qt::CTRL | Qt::Key_N));
    Add(record, QStringLiteral("&Smazat"), "miSmazat", QKeySequence(Qt::CTRL | Qt::Key_Y));
    Add(record, QStringLiteral("&Editovat"), "miEditovat");
    Add(record, QStringLiteral("&Zrušit změny"), "miZrusitZmeny");
    Add(record, QStringLiteral("&Uložit a aktualizovat"), "miUlozitAAktualizovat", QKeySequence(Qt::Key_F9));
    record->addSeparator();
    Add(record, QStringLiteral("&Označit"), "miOznacZaznam", QKeySequence(Qt::Key_F8));
    Add(record, QStringLiteral("Označit &všechny"), "miOznacVse", QKeySequence(Qt::SHIFT | Qt::Key_F8));
    record->addSeparator();
    Add(record, QStringLiteral("Najít &další"), "miNajitDalsi", QKeySequence(Qt::CTRL | Qt::Key_L));
    QMenu *field = addMenu(QStringLiteral("Ú&daj"));
    field->menuAction()->setObjectName(QStringLiteral("miUdaj"));
    // The group is exclusive by default, so checking one order unchecks the other two.
    auto *order = new QActionGroup(this);
    // The captions are narrow strings here, unlike the literals elsewhere in the constructor,
    // hence the conversion from UTF-8 below.
    for (const auto &[caption, name] :
         {std::pair{"Třídit &vzestupně", "miAZorder"}, std::pair{"Třídit &sestupně", "miZAorder"},
          std::pair{"&Netřídit", "miNOorder"}}) {
        QAction *a = Add(field, QString::fromUtf8(caption), name);
        a->setCheckable(true);
        order->addAction(a);
    }
    Item(QStringLiteral("miNOorder"))->setChecked(true);
    field->addSeparator();
    Add(field, QStringLiteral("D&uplikovat"), "miDuplikovat");
    Add(field, QStringLiteral("N&aplnit implicitně"), "miDefaultValue", QKeySequence(Qt::SHIFT | Qt::Key_F4));
    field->addSeparator();
    Add(field, QStringLiteral("&Tabelátor"), "miTabelator")->setCheckable(true);
    Add(field, QStringLiteral("&Duplikace"), "miDuplikace")->setCheckable(true);
    addSeparator();
    QMenu *exchange = addMenu(QStringLiteral("&Export a import"));
    exchange->menuAction()->setObjectName(QStringLiteral("miExport"));
    Add(exchange, QStringLiteral("Export do &Excelu"), "miExportDoExcelu");
    Add(exchange, QStringLiteral("Export do &textu"), "miExportDoTextu");
    exchange->addSeparator();
    Add(exchange, QStringLiteral("&Import z textu"), "miImportZTetxu");
}

QAction *TFEdPopMenu::Add(QMenu *menu, const QString &caption, const char *name,
                          const QKeySequence &shortcut) {
    QAction *action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    // The shortcut is only shown: the controls' own keys do the work.
    action->setShortcutContext(Qt::WidgetShortcut);
    // triggered fires on activation but not on setChecked, so UpdateItems can set the check marks
    // without running a command.
    connect(action, &QAction::triggered, this,
            [this, action] { RunGuarded([&] { MenuItemClick(action); }); });
    return action;
}

// The search is recursive, which matters because the items of a submenu are children of that
// submenu and not of this menu. Callers here use the result unchecked, so a name they ask for must
// exist.
QAction *TFEdPopMenu::Item(const QString &name) const {
    return findChild<QAction *>(name);
}

// On the early return the adapter or the field may still be set, while the flags keep their
// defaults. Callers that need both hub and field must test known; those that need one of the
// others test that pointer.
TEditorContext ReadEditorContext(QWidget *control) {
    TEditorContext c;
    GetDataControlInfo(control, c.adapter, c.hub, c.field);
    c.known = c.hub && c.field;
    if (!c.known)
        return c;
    const QString name = c.field->FieldName();
    c.sortable = IsDataNonBlobField(c.field);
    if (c.sortable) {
        // FindSortPos requires this output argument; only the returned state is used.
        int position = 0;
        c.sort = c.hub->FindSortPos(name, position);
        c.nextSort = c.hub->NextSortState(name, false);
    }
    c.tabStop = c.hub->GetTabStop(name);
    c.canDuplicate = CanDuplicateField(c.field);
    c.duplicate = c.hub->GetDuplicate(name);
    // The comma expression resolves the marks first and then takes HasMarkedRows as the result.
    // The tests before it guard the pointers, and outside browse state the marks are not resolved
    // here at all.
    c.marking = c.hub->DataSource() && c.hub->DataSource()->State() == dsBrowse && c.adapter &&
                (c.adapter->ResolveMarkedRows(), c.adapter->HasMarkedRows());
    if (c.marking) {
        c.currentMarked = c.adapter->IsCurrentMarked();
        c.markedCount = c.adapter->Count();
    }
    return c;
}

// The dataset comes from the field alone, so the record commands work without a hub, while sorting
// and the default value need both.
void RunEditorCommand(TEditorCommand command, QWidget *control, const TDuplicateQuery &query) {
    const TEditorContext c = ReadEditorContext(control);
    TDataSet *ds = c.field ? c.field->DataSet() : nullptr;
    // The hub has to hold the new state before the dataset is reordered.
    auto sortBy = [&](TSortState state) {
        if (!c.known)
            return;
        c.hub->SetSortField(c.field->FieldName(), state, false);
        c.hub->ReOrderDataSet();
    };
    switch (command) {
    case TEditorCommand::New:
        if (ds)
            ds->Insert();
        break;
    case TEditorCommand::Delete:
        if (ds) {
            // Asks the adapter directly, since c.markedCount stays 0 whenever marking is false.
            // With three marked records DeleteMarked runs; with none, or without an adapter, the
            // current record is deleted.
            if (c.adapter && c.adapter->Count() > 0)
                c.adapter->DeleteMarked();
            else
                ds->Delete();
        }
        break;
    case TEditorCommand::Edit:
        if (ds)
            ds->Edit();
        break;
    case TEditorCommand::Cancel:
        if (ds)
            ds->Cancel();
        break;
    case TEditorCommand::SaveAndRefresh:
        if (ds)
            SaveTableChanges(ds);
        break;
    case TEditorCommand::ToggleMark:
        if (c.adapter) {
            // The mark must be toggled before Next, or it would land on the following record.
            // Repeating the command therefore marks a run of records.
            c.adapter->ToggleCurrent();
            if (ds)
                ds->Next();
        }
        break;
    case TEditorCommand::SortAscending:
        sortBy(ssAscending);
        break;
    case TEditorCommand::SortDescending:
        sortBy(ssDescending);
        break;
    case TEditorCommand::NoSort:
        sortBy(ssNotSorted);
        break;
    case TEditorCommand::DefaultValue:
        if (c.known)
            if (TFDataControl *data = DataControlOf(control))
                data->DoDefaultDBValue(c.field);
        break;
    case TEditorCommand::Duplicate:
        // When nothing was duplicated the focus stays where it is.
        if (!DuplicateFieldValue(ds, c.field, query))
            return;
        // Moving on depends on the control: the in-place check box reloads its value and advances
        // itself, and a grid looks for a tab stop from the next column, so from column 2 the
        // search starts at 3. Other controls pass the focus on.
        if (auto *box = qobject_cast<TFInplaceCkBox *>(control))
            box->ReloadAndMoveNext(true);
        else if (auto *grid = qobject_cast<TFDBGrid *>(control))
            grid->SelectColumnFrom(grid->SelectedIndex() + 1);
        else if (control)
            FindNextControl(control, fdNext)->setFocus(Qt::OtherFocusReason);
        break;
    }
}

void TFEdPopMenu::UpdateItems() {
    // Kept in a QPointer, so it turns null if the control is destroyed before an item is clicked.
    m_control = QApplication::focusWidget();
    const TEditorContext c = ReadEditorContext(m_control);
    const std::pair<const char *, TSortState> sorts[] = {
        {"miAZorder", ssAscending}, {"miZAorder", ssDescending}, {"miNOorder", ssNotSorted}};
    for (const auto &[name, state] : sorts) {
        QAction *a = Item(QString::fromLatin1(name));
        a->setEnabled(c.sortable);
        // An exclusive group cannot uncheck its last item by setChecked(false).
        a->actionGroup()->setExclusive(c.sortable);
        // The sortable test is needed because c.sort stays ssNotSorted for a field that cannot be
        // sorted, which would otherwise check miNOorder.
        a->setChecked(c.sortable && c.sort == state);
    }
    Item(QStringLiteral("miTabelator"))->setEnabled(c.known);
    Item(QStringLiteral("miDuplikace"))->setEnabled(c.known && c.canDuplicate);
    // For an unknown control both flags are false, so marks left from the previous control are
    // cleared.
    Item(QStringLiteral("miTabelator"))->setChecked(c.tabStop);
    Item(QStringLiteral("miDuplikace"))->setChecked(c.duplicate);
    QAction *mark = Item(QStringLiteral("miOznacZaznam"));
    QAction *all = Item(QStringLiteral("miOznacVse"));
    mark->setEnabled(c.marking);
    all->setEnabled(c.marking);
    // While marking is unavailable the two items are disabled and keep their last captions.
    if (c.marking) {
        mark->setText(c.currentMarked ? QStringLiteral("Zrušit &označení") : QStringLiteral("&Označit"));
        all->setText(c.markedCount <= 0 ? QStringLiteral("Označit &všechny")
                                        : QStringLiteral("Zrušit označení &všech"));
    }
}

// Names in the table go to RunEditorCommand; the others are compared one by one, and whatever is
// left goes to the owner. Renaming an item in the constructor without changing it here would
// silently send it to OnItemClick.
void TFEdPopMenu::MenuItemClick(QAction *item) {
    const QString name = item->objectName();
    static constexpr std::pair<const char *, TEditorCommand> commands[] = {
        {"miNovy", TEditorCommand::New},
        {"miSmazat", TEditorCommand::Delete},
        {"miEditovat", TEditorCommand::Edit},
        {"miZrusitZmeny", TEditorCommand::Cancel},
        {"miUlozitAAktualizovat", TEditorCommand::SaveAndRefresh},
        {"miOznacZaznam", TEditorCommand::ToggleMark},
        {"miAZorder", TEditorCommand::SortAscending},
        {"miZAorder", TEditorCommand::SortDescending},
        {"miNOorder", TEditorCommand::NoSort},
        {"miDefaultValue", TEditorCommand::DefaultValue},
        {"miDuplikovat", TEditorCommand::Duplicate},
    };
    for (const auto &[itemName, command] : commands)
        if (name == QLatin1String(itemName))
            return RunEditorCommand(command, m_control);
    const TEditorContext c = ReadEditorContext(m_control);
    if (name == QLatin1String("miOznacVse")) {
        if (c.adapter)
            c.adapter->ClearIfAny();
    } else if (name == QLatin1String("miTabelator")) {
        // Qt flips a checkable action before it emits triggered, so isChecked already gives the
        // state the user asked for.
        if (c.known)
            c.hub->SetTabStop(c.field->FieldName(), item->isChecked());
    } else if (name == QLatin1String("miDuplikace")) {
        if (c.known)
            c.hub->SetDuplicate(c.field->FieldName(), item->isChecked());
    } else if (OnItemClick) {
        // Reached by items such as miNajitDalsi or miSestavy; without a handler the click does
        // nothing.
        OnItemClick(item);
    }
}
