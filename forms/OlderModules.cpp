#include "forms/OlderModules.h"

#include "forms/FormsProviders.h"
#include "lib/ExternalPrograms.h"
#include "lib/FileUtils.h"
#include "lib/MessageBoxes.h"
#include "platform/core/Cp1250.h"
#include "platform/ui/MessageService.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {

QString OneLine(QString text) {
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    return text.trimmed();
}

} // namespace

QString TNullOlderModuleLink::DosProgramFolder() {
    return {};
}
bool TNullOlderModuleLink::JeNapojenoNaDos() {
    return false;
}
QString TNullOlderModuleLink::UnitName() {
    return {};
}
void TNullOlderModuleLink::ImportBatches() {
    MsgInfo(QString(), QStringLiteral("Převod dávek ze starší verze programu není k dispozici."));
}

IOlderModuleLink &OlderModuleLink() {
    return FormsProviders().OlderModuleLink();
}

void SetOlderModuleLink(std::unique_ptr<IOlderModuleLink> link) {
    FormsProviders().OlderModuleLink.Register(std::move(link));
}

QString RunAsText(const QString &modul, const QString &unitName) {
    QString text = QStringLiteral("[RunAs]\r\nModul=") + OneLine(modul) + QStringLiteral("\r\n");
    const QString name = OneLine(unitName);
    if (!name.isEmpty())
        text += QStringLiteral("Firma=") + name + QStringLiteral("\r\nNazev=") + name + QStringLiteral("\r\n");
    return text;
}

void ZapisRunAs(const QString &folder, const QString &modul, const QString &unitName) {
    SaveBytesToFile(QDir(folder).filePath(QStringLiteral("Varnel.ini")), cp1250::encodeLossy(RunAsText(modul, unitName)));
}

void SpustStarsiModul(const QString &modul, int x, int y) {
    IOlderModuleLink &link = OlderModuleLink();
    const QString folder = link.DosProgramFolder().trimmed();
    const QString utility = QDir(folder).filePath(QStringLiteral("UKelm.exe"));
    const QString paramFile = QDir(folder).filePath(QStringLiteral("v.rdb"));
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || !QFileInfo(utility).isFile()) {
        MessageService::show(QStringLiteral("Chyba v provedení programu %1").arg(utility + u' ' + paramFile), QString(),
                             mb::OK | mb::ICONERROR);
    } else {
        ZapisRunAs(folder, modul, link.UnitName());
        RunKelmUtility(folder, paramFile, x, y, QStringLiteral("Varnel 5.8"));
    }
    link.ImportBatches();
}
