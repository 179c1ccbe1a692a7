#include "forms/ProgramDialogs.h"

#include "forms/FormAbout.h"
#include "forms/FormBarvy.h"
#include "forms/FormMain.h"
#include "forms/FormNastPrg.h"
#include "forms/FormShowRTF.h"
#include "forms/Logging.h"
#include "forms/OlderModules.h"
#include "forms/SupportReport.h"
#include "lib/ExternalPrograms.h"
#include "system/FolderLayout.h"
#include "system/MakerContacts.h"

#include <QtGui/QAction>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>

namespace {

// The law texts: item and topic of the law-texts help file.
const std::pair<const char *, const char *> kZakony[] = {
    {"miZakonODaniZPrijmu2002", "::/Sb1992/1992.586-2002.07.01.htm"},
    {"miZakonODPH", "::/Sb1992/1992.588-2002.01.01.htm"},
    {"miZakonODaniSilnicni", "::/Sb1993/1993.016-2002.01.01.htm"},
    {"miZakonOSpotrebnichDanich", "::/Sb1992/1992.587-2002.01.01.htm"},
    {"miZakonOUcetnictvi", "::/Sb1991/1991.563-2002.01.01.htm"},
};

// The items connected here besides the law texts.
const char *const kDialogItems[] = {"miXObsah",  "miHPokynyKTiskopisum", "miHTiskopisObjednavky",
                                    "miHotline", "miHOAplikaci",         "miJSpustitVarnel5Majetek"};

} // namespace

QStringList MissingProgramDialogItems(const TfmMain &main) {
    QStringList names;
    for (const char *item : kDialogItems)
        if (!main.Action(QString::fromLatin1(item)))
            names << QString::fromLatin1(item);
    for (const auto &[item, topic] : kZakony)
        if (!main.Action(QString::fromLatin1(item)))
            names << QString::fromLatin1(item);
    return names;
}

void RegisterProgramDialogs(TfmMain &main) {
    for (const QString &name : MissingProgramDialogItems(main))
        qCWarning(lcForms) << "the main window has no item" << name << "for the program's dialogs";
    TfmMain *window = &main;

    auto on = [&main](const char *name, auto slot) {
        if (QAction *action = main.Action(QString::fromLatin1(name)))
            QObject::connect(action, &QAction::triggered, &main, slot);
    };
    for (const auto &[item, topic] : kZakony) {
        const QString page = QString::fromLatin1(topic);
        on(item, [page] { OpenHelpTopic(GetZakonyHelpFile(), page); });
    }
    on("miHPokynyKTiskopisum", [] { OpenHelpTopic(GetPokynyHelpFile(), QStringLiteral("25MF7v5")); });
    on("miHTiskopisObjednavky", [] {
        const QString file = GetObjednavkaFile();
        ShowRtfFile(file, file, QString(), MakerContacts().EmailObchod);
    });
    if (QAction *hotline = main.Action(QStringLiteral("miHotline")))
        hotline->setText(MakerContacts().EmailPodpora);
    on("miHotline", [window] {
        OdeslatHotline(window->Frame() ? window->Frame()->windowTitle() : window->windowTitle());
    });
    on("miHOAplikaci", [] { ShowAbout(); });
    // The older program's window opens at the workspace's top-left corner.
    on("miJSpustitVarnel5Majetek", [window] {
        QMdiArea *workspace = window->Workspace();
        const QPoint at = workspace ? workspace->mapToGlobal(QPoint(0, 0)) : QPoint();
        SpustStarsiModul(QStringLiteral("J"), at.x(), at.y());
    });
}
