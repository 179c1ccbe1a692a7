/*
 * Writes a maintenance run's events as lines of rich text, and offers the unit's run and the main
 * window's maintenance services as providers. The protocol is driven by the work item: the start
 * of an item empties the document, sections and tables add their lines as they come, and the end
 * of the item adds the verdict, the settings and the time. Section captions and table names are
 * remembered so that they can be written later, or only once. The run for the register of units
 * builds a list with one item, shows it in the run window and then reads the item's states and
 * results for its answer.
 */
#include "maintenance/UdrzbaDat.h"

#include "lib/DataSetUtils.h"
#include "lib/FileUtils.h"
#include "lib/TextUtils.h"
#include "maintenance/FormPrgsUdrzba.h"
#include "maintenance/FormPswd.h"
#include "maintenance/FormUdrzba.h"
#include "maintenance/FormZalArchivace.h"
#include "maintenance/FormZalObnova.h"
#include "maintenance/Logging.h"
#include "maintenance/TablePasswords.h"
#include "maintenance/UdrzbaItems.h"
#include "maintenance/ZalohaObnova.h"
#include "platform/core/Application.h"
#include "platform/ui/RtfText.h"
#include "system/SystemApp.h"

#include <QtCore/QDir>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

namespace {

const QString kOddelovac = QString(41, u'-');

} // namespace

// ---- the protocol ----------------------------------------------------------------------------

TProtokolUdrzby::TProtokolUdrzby(QTextDocument *document)
    : m_own(document ? nullptr : std::make_unique<QTextDocument>()),
      m_document(document ? document : m_own.get()) {}

// Defined here, where QTextDocument is a complete type: the header only declares it, and m_own
// needs the whole type to delete it.
TProtokolUdrzby::~TProtokolUdrzby() = default;

QString TProtokolUdrzby::Text() const {
    return m_document->toPlainText();
}

QByteArray TProtokolUdrzby::Rtf() const {
    return WriteRtf(*m_document);
}

// Appends one line at the end of the document, wherever a window's own cursor stands. The format
// is made anew for each line, so the colour or weight of the line before does not carry over.
void TProtokolUdrzby::Add(const QString &line, TStyl styl) {
    QTextCursor cursor(m_document);
    cursor.movePosition(QTextCursor::End);
    // An empty document already has one block, which takes the first line; a block inserted here
    // would leave a blank line at the top.
    if (!m_document->isEmpty())
        cursor.insertBlock();
    QTextCharFormat format;
    format.setFontWeight(styl == TStyl::Bold || styl == TStyl::RedBold || styl == TStyl::GreenBold
                             ? QFont::Bold
                             : QFont::Normal);
    if (styl == TStyl::Red || styl == TStyl::RedBold)
        format.setForeground(Qt::red);
    else if (styl == TStyl::Blue)
        format.setForeground(Qt::blue);
    else if (styl == TStyl::GreenBold)
        format.setForeground(Qt::darkGreen);
    cursor.insertText(line, format);
}

// A failure is logged and becomes an empty path, so it does not break the run; the caller has to
// test the result.
QString TProtokolUdrzby::SaveProtocol(const TUdrzbaFirmaItem &item, const QString &folder) const {
    try {
        QDir().mkpath(folder);
        const QString fileName = UdrzbaProtocolFileName(folder, item.Name);
        SaveBytesToFile(fileName, Rtf());
        return fileName;
    } catch (const std::exception &e) {
        qCWarning(lcMaintenance).noquote()
            << "the protocol of" << item.Name << "was not saved:" << MessageOf(e);
        return QString();
    }
}

// The protocol of the item before is lost here, so it has to be saved before the next item starts.
// With m_lastTable emptied, the first message of a table writes the table's name again.
void TProtokolUdrzby::OnItemStart(TUdrzbaFirmaItem &item) {
    m_document->clear();
    m_lastTable.clear();
    Add(QStringLiteral("Protokol o údržbě dat, %1")
            .arg(ApplicationNow().toString(QStringLiteral("d.M.yyyy H:mm:ss"))));
    Add(item.Name, TStyl::Bold);
    Add(kOddelovac);
}

void TProtokolUdrzby::OnCalcPhaseStart(TUdrzbaFirmaItem &) {
    Add(QStringLiteral("Výpočty"), TStyl::Bold);
}

// The caption is only kept: whether and in what style it is written is known in OnSectionEnd, once
// the findings are there.
void TProtokolUdrzby::OnSectionBegin(TUdrzbaFirmaItem &, const QString &caption) {
    m_section = caption;
}

bool TProtokolUdrzby::OnSectionTotal(TUdrzbaFirmaItem &, const QString &, int, const QString &) {
    return false;
}

bool TProtokolUdrzby::OnSectionStep(TUdrzbaFirmaItem &, const QString &, int, const QString &) {
    return false;
}

void TProtokolUdrzby::OnSectionEnd(TUdrzbaFirmaItem &item, const QStringList &warnings, qint64,
                                   const QStringList &critical, const QStringList &errors) {
    // The item sets usStopped before it ends the section, so a section stopped without findings is
    // still written, with the note of the interruption.
    const bool zastaveno = item.CalcState == usStopped;
    if (critical.isEmpty() && errors.isEmpty() && warnings.isEmpty() && !zastaveno) {
        if (!item.Options.LogOnlyErrors)
            Add(m_section);
        return;
    }
    Add(m_section, item.Options.LogOnlyErrors ? TStyl::Normal : TStyl::Bold);
    const auto seznam = [&](const QStringList &radky, const char *nadpis, TStyl styl) {
        if (radky.isEmpty())
            return;
        Add(u' ' + QString::fromUtf8(nadpis).arg(radky.size()), styl);
        if (item.Options.CheckRecords)
            for (int i = 0; i < radky.size(); ++i)
                Add(QStringLiteral("  %1) %2").arg(i + 1).arg(radky[i]));
    };
    seznam(critical, "kritické chyby: %1", TStyl::Red);
    seznam(errors, "chyby: %1", TStyl::Red);
    seznam(warnings, "varování: %1", TStyl::Blue);
    if (zastaveno)
        Add(QStringLiteral("Proces byl přerušen uživatelem"), TStyl::RedBold);
}

// A message with a context goes under the name of its table, written only when it differs from the
// last one written. A message without a context concerns the whole run and stands unindented and
// bold.
void TProtokolUdrzby::OnMessage(TUdrzbaFirmaItem &, const QString &context, const QString &text) {
    if (!context.isEmpty()) {
        if (context != m_lastTable) {
            m_lastTable = context;
            Add(QStringLiteral("  ") + context);
        }
        Add(QStringLiteral("    ") + FlattenText(text), TStyl::Red);
    } else {
        Add(FlattenText(text), TStyl::RedBold);
    }
}

void TProtokolUdrzby::OnCalcPhaseEnd(TUdrzbaFirmaItem &) {
    Add(kOddelovac);
}

void TProtokolUdrzby::OnCheckPhaseStart(TUdrzbaFirmaItem &) {
    Add(QStringLiteral("Kontrola a oprava tabulek"), TStyl::Bold);
}

void TProtokolUdrzby::OnFolderStart(TUdrzbaFirmaItem &, const QString &folder) {
    Add(QDir::toNativeSeparators(folder));
}

// Under the short protocol the name is neither written nor remembered, so OnMessage writes it with
// the table's first message and tables without messages do not appear.
void TProtokolUdrzby::OnTableStart(TUdrzbaFirmaItem &item, const QString &table) {
    if (item.Options.LogOnlyErrors)
        return;
    m_lastTable = table;
    Add(QStringLiteral("  ") + table);
}

void TProtokolUdrzby::OnCheckPhaseEnd(TUdrzbaFirmaItem &) {
    Add(kOddelovac);
}

void TProtokolUdrzby::OnItemEnd(TUdrzbaFirmaItem &item) {
    Add(QStringLiteral("Konec protokolu"), TStyl::Bold);
    const TUdrzbaVerdikt verdikt = item.Verdikt();
    for (const QString &radek : {verdikt.Stav, verdikt.Rada})
        if (!radek.isEmpty())
            Add(radek, verdikt.Problem ? TStyl::RedBold : TStyl::GreenBold);
    Add(QStringLiteral("Nastavení"));
    const TUdrzbaOptions &o = item.Options;
    // The text of the first row already tells which of the two ways was chosen, so its value is
    // fixed to true; the other rows print their option.
    const std::pair<QString, bool> nastaveni[] = {
        {o.RebuildAll ? QStringLiteral("rekonstruovat všechny") : QStringLiteral("rekonstruovat poškozené"),
         true},
        {QStringLiteral("odstranit záznamy bez nadřízeného záznamu"), o.RemoveOrphans},
        {QStringLiteral("komprimovat"), o.PackTables},
        {QStringLiteral("zkontrolovat záznamy na chyby a varování"), o.CheckRecords},
        {QStringLiteral("znovu zaúčtovat"), o.Repost},
        {QStringLiteral("zkrácený protokol"), o.LogOnlyErrors}};
    for (const auto &[popis, zapnuto] : nastaveni)
        Add(QStringLiteral("  ") + PadSpaceRight(popis, 45) + u' ' + BoolToAnoNe(zapnuto));
    Add(QStringLiteral("Doba provádění: %1").arg(item.ElapsedText()));
    Add(kOddelovac);
}

// ---- the unit's run --------------------------------------------------------------------------

bool TUdrzbaDat::UdrzbaDat(const TUdrzbaFirmy &udrzba) {
    TUdrzbaItems items(true);
    // Nothing here deletes the item: it is handed to the list, and the pointer is kept to read the
    // results after the run.
    auto *item = new TUdrzbaFirmaItem(udrzba.ID, udrzba.Oznaceni, udrzba.LocalDataDir, udrzba.DataDir);
    // The import or the data closing that asks for the run asked its own right.
    item->Krok = TKrokJednotky::Otevreni;
    items.Add(item);
    // The mode asks the window to go by itself after a run without a problem; a problem is
    // always shown.
    SpustUdrzbu(items, TUdrzbaOptions::FromArray(udrzba.Options), udrzba.Mode != 0, udrzba.Left, udrzba.Top);
    // Tables that could not be repaired or checked, data out of reach, or the unit worked in
    // not open again are no clean end either.
    return item->OverallState() == usFinished && item->CheckResult < 2 && item->CalcResult < ucrCritical &&
           items.ChybaNavratu().isEmpty();
}

// ---- the maintenance services of the main window --------------------------------------------

void TUdrzbaMaintenance::Udrzba() {
    UdrzbaDialog();
}

// The leading :: is needed in this method, in ZalObnova and in DokonciPreruseneObnovy: without it
// the name would mean the method itself, which would call itself without end.
void TUdrzbaMaintenance::ZalArchivace() {
    ::ZalArchivace();
}

bool TUdrzbaMaintenance::ZalObnova() {
    return ::ZalObnova();
}

TUdrzbaMaintenance::TUdrzbaMaintenance() : m_journal(std::make_unique<TFTEventJournal>()) {
    m_journal->AutoStart = false;
}

TUdrzbaMaintenance::~TUdrzbaMaintenance() = default;

bool TUdrzbaMaintenance::EventJournalActive() {
    return m_journal->GetActive();
}

void TUdrzbaMaintenance::SetEventJournalActive(bool active) {
    m_journal->SetActive(active);
}

void TUdrzbaMaintenance::DokonciPreruseneObnovy() {
    ::DokonciPreruseneObnovy();
}

// The dialog goes into the maintenance's own provider set, not the application's, and takes the
// place of the null dialog, which skips a protected table. This has to run before the first table
// check that may need a password.
void RegisterMaintenance() {
    SystemApp().Providers().UdrzbaDat.Register(std::make_unique<TUdrzbaDat>());
    SystemApp().Providers().Maintenance.Register(std::make_unique<TUdrzbaMaintenance>());
    MaintenanceProviders().TablePasswordDialog.Register(std::make_unique<TFormPswdDialog>());
}
