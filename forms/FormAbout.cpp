/*
 * Builds the about box from the program's parameters, the maker's contacts and an optional
 * supplier file, and handles clicks on its link labels. SetupDesign fills both address panels
 * once; afterwards the tab index alone decides which panel is visible. Mouse releases on the links
 * pass through the event filter to LinkClick, which picks the action by the label's object name.
 */
#include "forms/FormAbout.h"

#include "forms/FormsHost.h"
#include "forms/SupportReport.h"
#include "lib/AskValue.h"
#include "lib/ExternalPrograms.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "forms/Logging.h"
#include "platform/core/Exceptions.h"
#include "system/FolderLayout.h"
#include "system/MakerContacts.h"
#include "system/PrgParam.h"
#include "ui_FormAbout.h"

#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTabBar>

bool TDodavatel::IsComplete() const {
    return !Firma.isEmpty() && !Ulice.isEmpty() && !Misto.isEmpty() && !Tel.isEmpty() && !Email.isEmpty();
}

TDodavatel ReadDodavatel(const QString &fileName) {
    TDodavatel d;
    // Tested first, so that a missing file gives an empty block without a log entry.
    if (!QFileInfo(fileName).isFile())
        return d;
    try {
        const TExIniFile ini(fileName);
        const QString section = QStringLiteral("Adresa");
        auto read = [&](const char *key) { return ini.ReadString(section, QString::fromLatin1(key), QString()).trimmed(); };
        d.Firma = read("Firma");
        d.Ulice = read("Ulice");
        d.Misto = read("Misto");
        d.Tel = read("Tel");
        d.Fax = read("Fax");
        d.Email = read("Email");
        d.Www = read("Www");
    } catch (const std::exception &e) {
        qCWarning(lcForms) << "Dodavatel.txt:" << e.what();
        // Fields read before the failure are dropped too, so a half-read block never reaches the
        // window.
        return {};
    }
    return d;
}

TfmAbout::TfmAbout(QWidget *parent) : TfmAbs(parent), m_ui(std::make_unique<Ui::fmAbout>()) {
    // The dialog flag makes the form a window of its own even when it has a parent.
    setWindowFlags(windowFlags() | Qt::Dialog);
    setObjectName(QStringLiteral("fmAbout"));
}

// Defined here because the unique_ptr needs the complete Ui type, which the header only declares.
TfmAbout::~TfmAbout() = default;

void TfmAbout::SetupDesign() {
    m_ui->setupUi(this);
    const QString title = TBoPrgParam::GetProductName();
    setWindowTitle(windowTitle() + u' ' + title);
    SetBaseCaption(windowTitle());
    m_ui->laTitul->setText(title);
    QString version = TBoPrgParam::GetVersionText();
    // Indexing needs at least one character, so an empty version text is left as it is.
    if (!version.isEmpty())
        version[0] = version[0].toLower();
    m_ui->laVerze->setText(version);

    const TMakerContacts maker = MakerContacts();
    m_vyrobceWww = maker.Www;
    m_ui->laInfoWWW->setText(maker.Www);
    m_ui->laVyrobceFirma->setText(maker.Firma);
    m_ui->laVyrobceUlice->setText(maker.Ulice);
    m_ui->laVyrobceMisto->setText(maker.Misto);
    m_ui->laVyrobceTel->setText(maker.Tel);
    m_ui->laVyrobceFax->setText(maker.Fax);
    m_ui->laVyrobceMail->setText(maker.EmailPodpora);
    m_ui->laVyrobceWWW->setText(maker.Www);

    const TDodavatel d = ReadDodavatel(GetDodavatelFile());
    m_ui->laDodavatelFirma->setText(d.Firma);
    m_ui->laDodavatelUlice->setText(d.Ulice);
    m_ui->laDodavatelMisto->setText(d.Misto);
    m_ui->laDodavatelTel->setText(d.Tel);
    m_ui->laDodavatelFax->setText(d.Fax);
    m_ui->laDodavatelMail->setText(d.Email);
    m_ui->laDodavatelWWW->setText(d.Www);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("TabSet1"));
    m_tabs->setShape(QTabBar::RoundedNorth);
    // The tab bar is created in code and placed directly before the maker's panel in the layout.
    m_ui->loMain->insertWidget(m_ui->loMain->indexOf(m_ui->paVyrobce), m_tabs);
    m_tabs->addTab(QStringLiteral("Výrobce"));
    // Without a complete block there is no second tab, so index 1 is never reached and the
    // supplier's panel stays hidden, although its labels were filled above.
    if (d.IsComplete())
        m_tabs->addTab(QStringLiteral("Dodavatel"));
    m_tabs->setCurrentIndex(0);
    // Called by hand because the signal is connected only below, and index 0 is already current
    // once the first tab is added.
    TabChanged(0);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { TabChanged(index); });

    for (QLabel *link : {m_ui->laInfoWWW, m_ui->laVyrobceMail, m_ui->laVyrobceWWW, m_ui->laDodavatelMail,
                         m_ui->laDodavatelWWW})
        link->installEventFilter(this);
    connect(m_ui->OKButton, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
}

QLabel *TfmAbout::Label(const QString &name) const {
    return findChild<QLabel *>(name);
}

void TfmAbout::TabChanged(int index) {
    m_ui->paVyrobce->setVisible(index == 0);
    m_ui->paDodavatel->setVisible(index == 1);
}

bool TfmAbout::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // Consumes the left-button release; other events go on to the base class.
        LinkClick(watched->objectName());
        return true;
    }
    return TfmAbs::eventFilter(watched, event);
}

// Takes the label's object name, so renaming a label in the design also means changing the names
// here. An unknown name does nothing. Names other than the two mail labels are treated as web
// links.
void TfmAbout::LinkClick(const QString &name) {
    QLabel *label = Label(name);
    if (!label)
        return;
    const QString text = label->text().trimmed();
    if (name == u"laVyrobceMail") {
        // The support report carries the main window's title when there is a workspace, otherwise
        // the product name.
        QMdiArea *workspace = FormsHost().Workspace();
        OdeslatHotline(workspace ? workspace->window()->windowTitle() : TBoPrgParam::GetProductName());
        return;
    }
    if (name == u"laDodavatelMail") {
        // The supplier's address comes from a file anybody may edit: only a plain address
        // is handed over, and only as the recipient of a new message.
        if (!IsMailAddress(text))
            return;
        QString error;
        if (!SendEmail(text, QString(), QString(), {}, true, error))
            MsgError(QString(), error);
        return;
    }
    const QString address = name == u"laVyrobceWWW" ? m_vyrobceWww : text;
    if (IsWebAddress(address))
        OpenWebAddress(address);
}

void TfmAbout::SetFormColor(const QColor &color) {
    TfmAbs::SetFormColor(color);
    // The tab set follows the form's colour.
    if (m_tabs) {
        QPalette palette = m_tabs->palette();
        palette.setColor(QPalette::Window, color);
        palette.setColor(QPalette::Button, color);
        m_tabs->setPalette(palette);
    }
}

// Centres on the primary screen instead of the workspace: on a screen 1920 wide, a form 400 wide
// starts at 760. A form wider than the screen starts at 0.
int TfmAbout::GetDefaultLeft() const {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return qMax(0, (screen.width() - PlacementRect().width()) / 2);
}

int TfmAbout::GetDefaultTop() const {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return qMax(0, (screen.height() - PlacementRect().height()) / 2);
}

void ShowAbout() {
    TfmAbout *about = CreateForm<TfmAbout>(QApplication::activeWindow());
    about->ShowModal();
    // The modal run has ended by now, so this close takes the releasing path of closeEvent instead
    // of being turned into a cancel.
    about->CloseForm();
}
