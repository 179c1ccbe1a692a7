/*
 * Asks for a name to save under and settles whether a name already taken may be used. Each opener
 * turns its names into pairs of name and permission to overwrite, and Ask runs the dialog on them.
 * While the user types, UpdateButtons enables or disables the save button; btUlozitClick then asks
 * about overwriting and sets the result. Nothing is saved here: the caller does that with the name
 * it gets back.
 */
#include "forms/FormUlozJako.h"

#include "forms/Pohledy.h"
#include "lib/AskValue.h"
#include "lib/FilePaths.h"
#include "lib/MessageBoxes.h"
#include "system/ProgramVariant.h"
#include "ui_FormUlozJako.h"

namespace {

constexpr int kProtected = Qt::UserRole;

// Shows the dialog for the names; true after "&Uložit", the name entered in any case.
bool Ask(QString &name, const QString &singular, const TfmUlozJako::TNames &names, const QString &plural) {
    auto *dialog = CreateForm<TfmUlozJako>();
    dialog->Prepare(name, singular, names, plural);
    const bool ok = dialog->ShowModal() == mrOk;
    // Read before CloseForm, which releases the dialog.
    name = dialog->Name();
    dialog->CloseForm();
    return ok;
}

// Gives all names the same permission. With overwrite false every one of them is protected.
TfmUlozJako::TNames AllMay(const QStringList &names, bool overwrite) {
    TfmUlozJako::TNames list;
    for (const QString &n : names)
        list.emplace_back(n, overwrite);
    return list;
}

} // namespace

TfmUlozJako::TfmUlozJako(QWidget *parent) : TfmAbs(parent), m_ui(std::make_unique<Ui::fmUlozJako>()) {
    setWindowFlags(windowFlags() | Qt::Dialog);
    setObjectName(QStringLiteral("fmUlozJako"));
}

TfmUlozJako::~TfmUlozJako() = default;

void TfmUlozJako::SetupDesign() {
    m_ui->setupUi(this);
    connect(m_ui->btUlozit, &QPushButton::clicked, this, [this] { btUlozitClick(); });
    connect(m_ui->btStorno, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(m_ui->edNazev, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    // Setting the text emits textChanged, so a click on a protected name also disables the save
    // button.
    connect(m_ui->ListBox, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { m_ui->edNazev->setText(item->text()); });
    // Enter in the edit box does not go through the button, so its enabled state must be checked
    // here.
    connect(m_ui->edNazev, &QLineEdit::returnPressed, this, [this] {
        if (m_ui->btUlozit->isEnabled())
            btUlozitClick();
    });
}

void TfmUlozJako::Prepare(const QString &name, const QString &singular, const TNames &names,
                          const QString &plural) {
    m_singular = singular;
    // Must be set before the edit box gets its text below, because textChanged runs UpdateButtons,
    // which looks the name up in m_names.
    m_names = names;
    SetBaseCaption(QStringLiteral("Uložit %1 jako").arg(singular.toLower()));
    setWindowTitle(m_baseCaption);
    m_ui->laExistujici->setText(QStringLiteral("&Existující %1").arg(plural.toLower()));
    m_ui->ListBox->clear();
    for (const auto &[n, overwrite] : names) {
        auto *item = new QListWidgetItem(n, m_ui->ListBox);
        item->setData(kProtected, !overwrite);
    }
    m_ui->edNazev->setText(name);
    // The index in m_names is used as the row, so the list box must keep the order of m_names.
    const int index = Listed(name);
    if (index >= 0)
        m_ui->ListBox->setCurrentRow(index);
    m_ui->edNazev->setFocus();
    // Needed although setText may already have triggered it: setting the text the box already
    // holds, such as an empty name in an empty box, emits no textChanged.
    UpdateButtons();
}

QString TfmUlozJako::Name() const {
    return m_ui->edNazev->text();
}

// The comparison is exact, so "Denní" and "denní" are two names. With duplicates the first one
// decides.
int TfmUlozJako::Listed(const QString &name) const {
    for (size_t i = 0; i < m_names.size(); ++i)
        if (m_names[i].first == name)
            return int(i);
    return -1;
}

void TfmUlozJako::UpdateButtons() {
    const QString name = Name();
    const int index = Listed(name);
    // Blanks alone do not count as a name, but blanks around a name are kept and become part of
    // it.
    m_ui->btUlozit->setEnabled(!name.trimmed().isEmpty() && (index < 0 || m_names[size_t(index)].second) &&
                               IsValidFileName(name));
}

void TfmUlozJako::btUlozitClick() {
    const QString name = Name();
    const int index = Listed(name);
    // In the window the button is disabled for an empty or protected name, so this message and the
    // refusal below answer direct calls of this public method.
    if (name.isEmpty()) {
        MsgInfo(windowTitle(), QStringLiteral("%1 musí být pojmenován.").arg(m_singular));
        return;
    }
    if (index >= 0 && m_names[size_t(index)].second) {
        // Any answer but yes leaves the dialog open for another name. Both values go into one
        // arg() call, so a "%1" inside the name is not replaced.
        if (MsgQuestion(windowTitle(), QStringLiteral("%1 s názvem %2 již existuje\nChcete je přepsat?")
                                           .arg(m_singular, name), mb::YESNO) == IDYES)
            SetModalResult(mrOk);
        return;
    }
    if (index >= 0) {
        MsgInfo(windowTitle(), QStringLiteral("%1 %2 nelze přepsat.").arg(m_singular, name));
        return;
    }
    SetModalResult(mrOk);
}

bool AskUlozPohledJako(TFormPohled &view, TFormPohledy &views) {
    TfmUlozJako::TNames names;
    for (const QString &n : views.Names())
        names.emplace_back(n, views.IsEditablePohled(n));
    // A copy, so that cancelling leaves view.Name as it was.
    QString name = view.Name;
    if (!Ask(name, QStringLiteral("Pohled"), names, QStringLiteral("Pohledy")))
        return false;
    // The new view replaces a different one of the same name.
    if (views.Info(name) && name != view.Name)
        if (std::unique_ptr<TFormPohled> old = views.GetPohled(name))
            views.DeletePohled(*old);
    // Set last, because the test above needs the old name: a view saved under its own name must
    // not delete its stored self.
    view.Name = name;
    return true;
}

bool AskUlozVzorJako(QString &name, const QStringList &names) {
    const bool ok = Ask(name, QStringLiteral("Vzor"), AllMay(names, true), QStringLiteral("Vzory"));
    // Runs after either answer, so the caller gets a cleaned name even when the result is false.
    name = RemoveBadFileChars(name);
    return ok;
}

bool AskUlozFiltrJako(QString &name, const QStringList &names) {
    return Ask(name, QStringLiteral("Filtr"), AllMay(names, true), QStringLiteral("Filtry"));
}

bool AskUlozJako(QString &name, const QStringList &names) {
    // As no listed name may be overwritten, true means that the name differs from all in the list.
    return Ask(name, NazevUJVarianta(4), AllMay(names, false), NazevUJMnozne(1));
}
