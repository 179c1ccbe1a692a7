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
    addSeparator();
    Add(this, QStringLiteral("&Úprava pohledu"), "miUpravaPohledu", QKeySequence(Qt::Key_F5));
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
    auto *order = new QActionGroup(this);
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
    connect(action, &QAction::triggered, this,
            [this, action] { RunGuarded([&] { MenuItemClick(action); }); });
    return action;
}

QAction *TFEdPopMenu::Item(const QString &name) const {
    return findChild<QAction *>(name);
}

void TFEdPopMenu::UpdateItems() {
    m_control = QApplication::focusWidget();
    TInterfaceToMarkedRows *adapter = nullptr;
    TFFieldsInfo *hub = nullptr;
    TField *field = nullptr;
    GetDataControlInfo(m_control, adapter, hub, field);
    const bool known = hub && field;
    const bool sortable = known && IsDataNonBlobField(field);
    int position = 0;
    const TSortState sort = sortable ? hub->FindSortPos(field->FieldName(), position) : ssNotSorted;
    const std::pair<const char *, TSortState> sorts[] = {
        {"miAZorder", ssAscending}, {"miZAorder", ssDescending}, {"miNOorder", ssNotSorted}};
    for (const auto &[name, state] : sorts) {
        QAction *a = Item(QString::fromLatin1(name));
        a->setEnabled(sortable);
        // An exclusive group cannot uncheck its last item by setChecked(false).
        a->actionGroup()->setExclusive(sortable);
        a->setChecked(sortable && sort == state);
    }
    Item(QStringLiteral("miTabelator"))->setEnabled(known);
    Item(QStringLiteral("miDuplikace"))->setEnabled(known && CanDuplicateField(field));
    Item(QStringLiteral("miTabelator"))->setChecked(known && hub->GetTabStop(field->FieldName()));
    Item(QStringLiteral("miDuplikace"))->setChecked(known && hub->GetDuplicate(field->FieldName()));
    const bool marking = known && hub->DataSource() && hub->DataSource()->State() == dsBrowse && adapter &&
                         (adapter->ResolveMarkedRows(), adapter->HasMarkedRows());
    QAction *mark = Item(QStringLiteral("miOznacZaznam"));
    QAction *all = Item(QStringLiteral("miOznacVse"));
    mark->setEnabled(marking);
    all->setEnabled(marking);
    if (marking) {
        mark->setText(adapter->IsCurrentMarked() ? QStringLiteral("Zrušit &označení")
                                                 : QStringLiteral("&Označit"));
        all->setText(adapter->Count() <= 0 ? QStringLiteral("Označit &všechny")
                                           : QStringLiteral("Zrušit označení &všech"));
    }
}

void TFEdPopMenu::MenuItemClick(QAction *item) {
    TInterfaceToMarkedRows *adapter = nullptr;
    TFFieldsInfo *hub = nullptr;
    TField *field = nullptr;
    GetDataControlInfo(m_control, adapter, hub, field);
    TDataSet *ds = field ? field->DataSet() : nullptr;
    const QString name = item->objectName();
    auto sortBy = [&](TSortState state) {
        if (!hub || !field)
            return;
        hub->SetSortField(field->FieldName(), state, false);
        hub->ReOrderDataSet();
    };
    if (name == QLatin1String("miNovy")) {
        if (ds)
            ds->Insert();
    } else if (name == QLatin1String("miSmazat")) {
        if (ds) {
            if (adapter && adapter->Count() > 0)
                adapter->DeleteMarked();
            else
                ds->Delete();
        }
    } else if (name == QLatin1String("miEditovat")) {
        if (ds)
            ds->Edit();
    } else if (name == QLatin1String("miZrusitZmeny")) {
        if (ds)
            ds->Cancel();
    } else if (name == QLatin1String("miUlozitAAktualizovat")) {
        if (ds)
            SaveTableChanges(ds);
    } else if (name == QLatin1String("miOznacZaznam")) {
        if (adapter) {
            adapter->ToggleCurrent();
            if (ds)
                ds->Next();
        }
    } else if (name == QLatin1String("miOznacVse")) {
        if (adapter)
            adapter->ClearIfAny();
    } else if (name == QLatin1String("miAZorder")) {
        sortBy(ssAscending);
    } else if (name == QLatin1String("miZAorder")) {
        sortBy(ssDescending);
    } else if (name == QLatin1String("miNOorder")) {
        sortBy(ssNotSorted);
    } else if (name == QLatin1String("miDefaultValue")) {
        if (hub && field)
            if (TFDataControl *control = DataControlOf(m_control))
                control->DoDefaultDBValue(field);
    } else if (name == QLatin1String("miDuplikovat")) {
        if (!DuplicateFieldValue(ds, field, nullptr))
            return;
        if (auto *box = qobject_cast<TFInplaceCkBox *>(m_control.data()))
            box->ReloadAndMoveNext(true);
        else if (auto *grid = qobject_cast<TFDBGrid *>(m_control.data()))
            grid->SelectColumnFrom(grid->SelectedIndex() + 1);
        else if (m_control)
            FindNextControl(m_control, fdNext)->setFocus(Qt::OtherFocusReason);
    } else if (name == QLatin1String("miTabelator")) {
        if (hub && field)
            hub->SetTabStop(field->FieldName(), item->isChecked());
    } else if (name == QLatin1String("miDuplikace")) {
        if (hub && field)
            hub->SetDuplicate(field->FieldName(), item->isChecked());
    } else if (OnItemClick) {
        OnItemClick(item);
    }
}
