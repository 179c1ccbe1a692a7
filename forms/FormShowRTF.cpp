/*
 * Shows an RTF or plain text in a modal window from which it can be printed, saved or mailed. Both
 * openers go through showViewer, which creates the window, calls Prepare, lets a callback put in
 * the caption and the text, and then runs the modal loop. The document of RichEdit1 is the source
 * for printing, saving and mailing alike. The caption serves as print job name, proposed file name
 * and mail subject too, so a change to it reaches all three.
 */
#include "forms/FormShowRTF.h"

#include "forms/FormsHost.h"
#include "lib/AskValue.h"
#include "lib/ExternalPrograms.h"
#include "lib/FilePaths.h"
#include "lib/FileUtils.h"
#include "lib/MessageBoxes.h"
#include "lib/WaitCursor.h"
#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/RtfText.h"
#include "system/MakerContacts.h"
#include "ui_FormShowRTF.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

namespace {

// A plain text file: UTF-8 when it is valid UTF-8, else the program's code page.
QString PlainFileText(const QByteArray &bytes) {
    // The result must go into a QString here: decode() returns a lazy object, and hasError() tells
    // nothing until the conversion has run. A single invalid sequence sends the whole file through
    // the code page; pure ASCII passes as UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? CodePage().decode(bytes) : text;
}

} // namespace

// Allocates the Ui object only. Its widget pointers are not usable until SetupDesign has run
// setupUi.
TfmShowRTF::TfmShowRTF(QWidget *parent) : TfmAbs(parent), m_ui(std::make_unique<Ui::fmShowRTF>()) {
    setWindowFlags(windowFlags() | Qt::Dialog);
    setObjectName(QStringLiteral("fmShowRTF"));
}

// Defined here because unique_ptr needs the complete Ui::fmShowRTF to delete it, and the header
// only declares that class.
TfmShowRTF::~TfmShowRTF() = default;

void TfmShowRTF::SetupDesign() {
    m_ui->setupUi(this);
    connect(m_ui->btTisk, &QPushButton::clicked, this, [this] { btTiskClick(); });
    connect(m_ui->btUlozit, &QPushButton::clicked, this, [this] { btUlozitClick(); });
    connect(m_ui->btMailTo, &QPushButton::clicked, this, [this] { btMailToClick(); });
    connect(m_ui->btZavrit, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    m_ui->RichEdit1->setFocus();
}

QTextEdit *TfmShowRTF::RichEdit1() const {
    return m_ui->RichEdit1;
}

// When the help file is missing, the context is dropped with it and both members keep their
// earlier values. A context of 0 is stored in the member but not published as a property.
void TfmShowRTF::Prepare(const QString &helpFile, const QString &recipient, int helpContext) {
    if (!helpFile.isEmpty() && QFileInfo::exists(helpFile)) {
        m_helpFile = helpFile;
        m_helpContext = helpContext;
        setProperty("helpFile", helpFile);
        if (helpContext != 0)
            setProperty("helpContext", helpContext);
    }
    m_recipient = recipient.contains(u'@') ? recipient : MakerContacts().EmailPodpora;
}

void TfmShowRTF::SetText(const QString &caption, const QString &text) {
    setWindowTitle(caption);
    SetRichOrPlainText(*m_ui->RichEdit1->document(), text);
}

void TfmShowRTF::LoadFile(const QString &caption, const QString &fileName) {
    setWindowTitle(caption);
    QFile file(fileName);
    // isFile() also turns away a folder, which is then reported as not found. A file that exists
    // but cannot be opened gets the second message.
    if (!QFileInfo(fileName).isFile())
        throw EInOutError(QStringLiteral("Soubor %1 nebyl nalezen.").arg(QDir::toNativeSeparators(fileName)));
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(
            QStringLiteral("Soubor %1 nelze otevřít pro čtení.").arg(QDir::toNativeSeparators(fileName)));
    // The raw bytes are tested for RTF before any decoding, because the encoding has to be guessed
    // only for plain text.
    const QByteArray bytes = file.readAll();
    if (IsRtfText(bytes))
        ReadRtf(bytes, *m_ui->RichEdit1->document());
    else
        m_ui->RichEdit1->setPlainText(PlainFileText(bytes));
}

void TfmShowRTF::btTiskClick() {
    QPrinter printer;
    printer.setDocName(windowTitle());
    QPrintDialog dialog(&printer, this);
    if (DialogService::exec(dialog) != QDialog::Accepted)
        return;
    m_ui->RichEdit1->document()->print(&printer);
}

void TfmShowRTF::btUlozitClick() {
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added when the user types a name without a suffix.
    dialog.setDefaultSuffix(QStringLiteral("rtf"));
    dialog.setNameFilter(QStringLiteral("Soubory RTF (*.rtf)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // A caption may hold characters that a file name cannot, so it is escaped before it is
    // proposed.
    dialog.selectFile(EscapeFileNameChars(windowTitle()));
    if (DialogService::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The RTF is generated anew from the document, so the result need not match the bytes of a
    // file that was loaded.
    SaveBytesToFile(dialog.selectedFiles().constFirst(), WriteRtf(*m_ui->RichEdit1->document()));
}

QString TfmShowRTF::MailSubject() const {
    const QString caption = windowTitle();
    // "Protokol.rtf" gives "Protokol" and "Verze 1.2" gives "Verze 1". A caption without a dot is
    // used whole.
    const qsizetype dot = caption.lastIndexOf(u'.');
    return dot < 0 ? caption : caption.left(dot);
}

QString TfmShowRTF::WriteAttachment() const {
    const QString folder = FormsHost().PrivateDir();
    // A unique name keeps a second sending from overwriting an attachment that the mail program
    // may still be reading.
    const QString fileName =
        UniqueFileName(QDir(folder).filePath(EscapeFileNameChars(MailSubject()) + QStringLiteral(".rtf")));
    SaveBytesToFile(fileName, WriteRtf(*m_ui->RichEdit1->document()));
    return fileName;
}

void TfmShowRTF::btMailToClick() {
    // Written before the hand-over, since SendEmail gets only the path.
    const QString attachment = WriteAttachment();
    QString error;
    if (!SendEmail(m_recipient, MailSubject(), QString(), {attachment}, true, error))
        MsgError(QString(), error);
    activateWindow();
}

namespace {

// Fills the viewer before it is shown, so a file that cannot be read raises its exception to the
// caller without a window having appeared.
void showViewer(const QString &helpFile, const QString &recipient, int helpContext,
                const std::function<void(TfmShowRTF &)> &fill) {
    TfmShowRTF *viewer = nullptr;
    {
        // The inner block ends the wait cursor before ShowModal; otherwise it would stay for as
        // long as the user reads.
        WaitCursor wait;
        viewer = CreateForm<TfmShowRTF>(QApplication::activeWindow());
        try {
            viewer->Prepare(helpFile, recipient, helpContext);
            fill(*viewer);
        } catch (...) {
            // The viewer must be closed here, because the exception skips the CloseForm at the
            // end.
            viewer->CloseForm();
            throw;
        }
    }
    viewer->ShowModal();
    viewer->CloseForm();
}

} // namespace

void ShowRtfText(const QString &caption, const QString &text, const QString &helpFile,
                 const QString &recipient, int helpContext) {
    // Capturing by reference is fine, as showViewer calls the callback before it returns.
    showViewer(helpFile, recipient, helpContext, [&](TfmShowRTF &v) { v.SetText(caption, text); });
}

void ShowRtfFile(const QString &caption, const QString &fileName, const QString &helpFile,
                 const QString &recipient, int helpContext) {
    showViewer(helpFile, recipient, helpContext, [&](TfmShowRTF &v) { v.LoadFile(caption, fileName); });
}
