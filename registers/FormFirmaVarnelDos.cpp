#include "registers/FormFirmaVarnelDos.h"

#include "lib/DBControls.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/StdControls.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/ui/ControlEvents.h"
#include "registers/DmL.h"
#include "registers/RegistersProviders.h"
#include "system/BrowseFolder.h"

#include "system/FolderLayout.h"
#include "system/OlderInstallations.h"
#include <QtWidgets/QFileDialog>

#include "ui_FormFirmaVarnelDos.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QSignalBlocker>
#include <QtCore/QStorageInfo>

namespace {

// File systems that hold no installations.
bool PseudoSystem(const QByteArray &type) {
    static constexpr const char *kPseudo[] = {
        "proc",        "sysfs",    "devtmpfs",   "devpts",  "cgroup",  "cgroup2",   "securityfs", "pstore",
        "debugfs",     "tracefs",  "configfs",   "fusectl", "mqueue",  "hugetlbfs", "bpf",        "autofs",
        "binfmt_misc", "efivarfs", "rpc_pipefs", "nsfs",    "overlay", "squashfs"};
    for (const char *pseudo : kPseudo)
        if (type == pseudo)
            return true;
    return false;
}

// A folder without its trailing separator (the root keeps it).
QString BezLomitka(QString folder) {
    while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\')))
        folder.chop(1);
    return folder;
}

} // namespace

QVariant TParDirVarnelDosRoot::Default() const {
    return GetVarnel58Dir();
}

TfmFirmaVarnelDos::TfmFirmaVarnelDos() : m_ui(std::make_unique<Ui::fmFirmaVarnelDos>()) {}
TfmFirmaVarnelDos::~TfmFirmaVarnelDos() = default;

QComboBox *TfmFirmaVarnelDos::cbVarnelDosPrgPath() const {
    return m_ui->cbVarnelDosPrgPath;
}
QComboBox *TfmFirmaVarnelDos::cbVarnelDosFirma() const {
    return m_ui->cbVarnelDosFirma;
}
QComboBox *TfmFirmaVarnelDos::cbDisk() const {
    return m_ui->cbDisk;
}

void TfmFirmaVarnelDos::SetupDesign() {
    TfmFirmaAbsPage::SetupDesign();
    SetupPageUi(*m_ui);
    Ui::fmFirmaVarnelDos &u = *m_ui;
    u.laVerze->clear();
    u.cbVarnelDosPrgPath->setMinimumWidth(320);
    u.cbVarnelDosFirma->setMinimumWidth(240);
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady() && !PseudoSystem(volume.fileSystemType()))
            u.cbDisk->addItem(volume.rootPath());
    m_historie.Load();
    connect(u.cbVarnelDosPrgPath, &QComboBox::currentTextChanged, this, [this] {
        RunGuarded([this] {
            NactiFirmy();
            AktualizujStav();
        });
    });
    connect(u.btProchazet, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btProchazetClick(); }); });
    connect(u.btVyhledat, &QPushButton::clicked, this, [this] { RunGuarded([this] { btVyhledatClick(); }); });
}

void TfmFirmaVarnelDos::LoadSettings() {
    TfmFirmaAbsPage::LoadSettings();
    m_historie.Load();
}

void TfmFirmaVarnelDos::SaveSettings() {
    TfmFirmaAbsPage::SaveSettings();
    if (!GetUserIniFileName().isEmpty())
        m_historie.Save();
}

QString TfmFirmaVarnelDos::Pole(const char *name) const {
    TdmL *l = dmL();
    return l && l->taFirma->Active() ? l->taFirma->FieldByName(QLatin1String(name))->AsString() : QString();
}

void TfmFirmaVarnelDos::NaplnSlozky() {
    const QSignalBlocker block(m_ui->cbVarnelDosPrgPath);
    m_ui->cbVarnelDosPrgPath->clear();
    m_ui->cbVarnelDosPrgPath->addItems(m_historie.History());
}

void TfmFirmaVarnelDos::VyberNovouSlozku() {
    NaplnSlozky();
    const QSignalBlocker block(m_ui->cbVarnelDosPrgPath);
    m_ui->cbVarnelDosPrgPath->setCurrentIndex(0);
    m_ui->cbVarnelDosPrgPath->setFocus();
}

void TfmFirmaVarnelDos::LoadPage() {
    Ui::fmFirmaVarnelDos &u = *m_ui;
    for (QWidget *w : {static_cast<QWidget *>(u.laFirma), static_cast<QWidget *>(u.cbVarnelDosFirma),
                       static_cast<QWidget *>(u.laSpojeni58), static_cast<QWidget *>(u.laPopis58),
                       static_cast<QWidget *>(u.laSpojeni69), static_cast<QWidget *>(u.laPopis69)})
        w->hide();
    u.laNenastaveno->show();
    const QString path = Pole("VarnelDosPrgPath");
    if (!path.isEmpty())
        m_historie.SetValue(path);
    NaplnSlozky();
    {
        const QSignalBlocker block(u.cbVarnelDosPrgPath);
        u.cbVarnelDosPrgPath->setCurrentText(m_historie.GetValue().toString());
    }
    NactiFirmy();
    u.cbVarnelDosFirma->setCurrentText(Pole("VarnelDosFirma"));
    const int index = m_identifikace.indexOf(Pole("VarnelDosDataDir"));
    if (index >= 0)
        u.cbVarnelDosFirma->setCurrentIndex(index);
    AktualizujStav();
}

void TfmFirmaVarnelDos::NactiFirmy() {
    m_nazvy.clear();
    m_identifikace.clear();
    m_ui->cbVarnelDosFirma->clear();
    const QString folder = m_ui->cbVarnelDosPrgPath->currentText();
    const QString verze = GetVarnelDosVersion(folder);
    bool ok = false;
    const int cislo = verze.toInt(&ok);
    if (!ok || cislo < 6 || cislo > 9)
        return;
    QList<TDosFirma> firmy;
    QString chyba;
    if (!RegistersProviders().DosFirmy().NactiDosFirmy(folder, cislo, firmy, chyba)) {
        MsgError(windowTitle(), chyba);
        return;
    }
    if (firmy.isEmpty()) {
        MsgInfo(windowTitle(), QStringLiteral("Instalace neobsahuje žádnou evidovanou firmu."));
        return;
    }
    for (const TDosFirma &firma : firmy) {
        m_identifikace << firma.Identifikace;
        m_nazvy << firma.Nazev;
    }
    m_ui->cbVarnelDosFirma->addItems(m_nazvy);
    m_ui->cbVarnelDosFirma->setCurrentIndex(0);
}

void TfmFirmaVarnelDos::AktualizujStav() {
    Ui::fmFirmaVarnelDos &u = *m_ui;
    const QString folder = u.cbVarnelDosPrgPath->currentText();
    const QString verze = GetVarnelDosVersion(folder);
    u.laVerze->setText(GetVarnelDosName(folder));
    u.laFirma->setEnabled(IsVarnelDosFolder(folder));
    const bool v58 = verze == u"5.8";
    const bool v69 = verze == u"6" || verze == u"7" || verze == u"8" || verze == u"9";
    u.laNenastaveno->setVisible(!v58 && !v69);
    u.laSpojeni58->setVisible(v58);
    u.laPopis58->setVisible(v58);
    u.laFirma->setVisible(v69);
    u.cbVarnelDosFirma->setVisible(v69);
    u.laSpojeni69->setVisible(v69);
    u.laPopis69->setVisible(v69);
}

void TfmFirmaVarnelDos::VybranaFirma(QString &nazev, QString &identifikace) const {
    const int index = m_nazvy.indexOf(m_ui->cbVarnelDosFirma->currentText());
    nazev = index >= 0 ? m_nazvy.at(index) : QString();
    identifikace = index >= 0 ? m_identifikace.at(index) : QString();
}

bool TfmFirmaVarnelDos::IsPageModified() {
    QString nazev, identifikace;
    VybranaFirma(nazev, identifikace);
    return m_ui->cbVarnelDosPrgPath->currentText() != Pole("VarnelDosPrgPath") ||
           nazev != Pole("VarnelDosFirma") || identifikace != Pole("VarnelDosDataDir");
}

bool TfmFirmaVarnelDos::SavePage() {
    TdmL *l = dmL();
    if (!l || !IsPageModified())
        return true;
    QString nazev, identifikace;
    VybranaFirma(nazev, identifikace);
    try {
        TDataSet *firma = l->taFirma;
        if (!VEditaci(firma))
            firma->Edit();
        firma->FieldByName(QStringLiteral("VarnelDosPrgPath"))
            ->SetAsString(m_ui->cbVarnelDosPrgPath->currentText());
        firma->FieldByName(QStringLiteral("VarnelDosFirma"))->SetAsString(nazev);
        firma->FieldByName(QStringLiteral("VarnelDosDataDir"))->SetAsString(identifikace);
    } catch (const EAbort &) {
        return false;
    } catch (const std::exception &e) {
        ChybaUlozeni(MessageOf(e));
        return false;
    }
    return PostTabulky(l->taFirma, false) && !IsPageModified();
}

void TfmFirmaVarnelDos::btProchazetClick() {
    QString folder = m_ui->cbVarnelDosPrgPath->currentText();
    if (BrowseForFolder(QStringLiteral("Vyberte Varnel pro MS DOS"), folder, false, this)) {
        m_historie.SetValue(BezLomitka(folder));
        VyberNovouSlozku();
    }
    NactiFirmy();
    AktualizujStav();
}

void TfmFirmaVarnelDos::btVyhledatClick() {
    const QString root = m_ui->cbDisk->currentText();
    QStringList found;
    {
        WaitCursor wait;
        m_ui->cbVarnelDosPrgPath->setEnabled(false);
        QCoreApplication::processEvents();
        if (!root.isEmpty()) {
            // Symbolic links are not followed: a link back up the tree would never end.
            QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                it.next();
                if (it.fileName().compare(QStringLiteral("v.rdb"), Qt::CaseInsensitive) == 0)
                    found << it.fileInfo().absolutePath();
            }
        }
        m_ui->cbVarnelDosPrgPath->setEnabled(true);
    }
    if (found.isEmpty()) {
        MsgInfo(windowTitle(),
                QStringLiteral("Na disku %1 nebyla nalezena žádná instalace \nprogramu Varnel pro MS DOS")
                    .arg(root));
    } else {
        bool added = false;
        for (const QString &folder : found) {
            const QString verze = GetVarnelDosVersion(folder);
            if (verze.isEmpty() || verze == u"5")
                continue;
            m_historie.AddToHistory(BezLomitka(folder));
            added = true;
        }
        if (added)
            VyberNovouSlozku();
    }
    NactiFirmy();
    AktualizujStav();
}
