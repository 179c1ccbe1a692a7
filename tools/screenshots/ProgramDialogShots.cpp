// Pictures of the program's own dialogs: the text viewer with a protocol, the colour dialog of a
// data window, the about box and the program settings on the page of the sessions.

#include "forms/FormAbout.h"
#include "forms/FormBarvy.h"
#include "forms/FormNastPrg.h"
#include "forms/FormShowRTF.h"
#include "forms/FormsSetup.h"
#include "system/PrgParam.h"
#include "system/Sessions.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextEdit>

#include <cstdio>

namespace {

// Shows the widget, lets its events settle and grabs it. grab() renders the widget itself, so
// other windows lying over it do not get into the picture. The format follows from the suffix of
// the path, and a missing folder makes save() return false, which is printed and returned. The
// widget stays open: closing it is left to the caller.
bool Shot(QWidget *widget, const QString &path) {
    widget->show();
    widget->activateWindow();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    const bool ok = widget->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// The text is plain ASCII: accented letters are written as hexadecimal escapes of code page 1250,
// which the header declares, so \'fd in "v\'fdpisu" reads as ý. That is why fromLatin1 is enough
// to turn it into a QString.
const char kProtokol[] =
    "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red200\\green0\\blue0;}"
    "\\f0{\\b\\fs28 Protokol importu bankovn\\'edho v\\'fdpisu}\\par\\par "
    "Soubor:\\tab /home/jana/banka/vypis-2024-03.gpc\\par "
    "Zpracov\\'e1no polo\\'9eek:\\tab 42\\par "
    "{\\cf1\\b Chyby:}\\tab 1\\par\\par "
    "{\\i \\'d8\\'e1dek 17: \\'fa\\'e8et protistrany 123456789/0800 nen\\'ed v adres\\'e1\\'f8i.}\\par}";

} // namespace

// The text viewer needs no installation and is pictured first. The other dialogs read program-wide
// data, so they run over a temporary installation that replaces the current one for the length of
// the block. A failed picture does not stop the later ones, but it makes the result false.
bool SaveProgramDialogs(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    bool ok = true;
    {
        auto *viewer = CreateForm<TfmShowRTF>();
        viewer->Prepare(QString(), QString(), 0);
        viewer->SetText(QStringLiteral("Protokol importu.txt"), QString::fromLatin1(kProtokol));
        viewer->resize(560, 300);
        ok = Shot(viewer, out + QStringLiteral("/text-viewer.png")) && ok;
        viewer->CloseForm();
    }
    {
        QTemporaryDir root;
        // SetSystemApp hands back the application it replaces. It is kept here to be restored at
        // the end, and everything saved in between goes to the temporary folder.
        std::unique_ptr<TSystemApp> previous =
            SetSystemApp(std::make_unique<TSystemApp>(root.path(), root.path() + QStringLiteral("/varnel")));
        RegisterForms();
        // The folders and tables have to exist before the parameters, users and sessions below are
        // used.
        makeGlobalFolders(root.path());
        TBoPrgParam &param = SystemApp().PrgParam();
        param.SetIdStanice(QStringLiteral("{0000000A}"));
        // The order of saving matters: the administrator is saved first and Jana second, because
        // the code below loads user 1 as the current one and the session rows refer to users 1 and
        // 2.
        TBoUser admin(&SystemApp().DbUser());
        admin.MakeDefaultAdmin();
        admin.Save();
        TBoUser jana(&SystemApp().DbUser());
        jana.SetUserName(QStringLiteral("Jana"));
        jana.Save();
        SystemApp().BoUser().SetID(1);
        SystemApp().BoUser().Load();
        // logon is a TDateTime as a number: the whole part counts days and the fraction is the
        // time of day. So .35 is 0.35 x 24 = 8.4 hours, or 08:24, while .6 is 14:24 and .4 is
        // 09:36.
        struct Row {
            const char *station, *pc;
            qint32 user;
            double logon;
        };
        for (const Row &r :
             {Row{"{0000000A}", "kancelar-1", 1, 45366.35}, Row{"{0000000A}", "kancelar-1", 1, 45366.6},
              Row{"{0000000B}", "ucetni-pc", 2, 45366.4}}) {
            TSessionFields f;
            f.IDUser = r.user;
            f.IDStanice = QString::fromLatin1(r.station);
            f.MyPCName = QString::fromLatin1(r.pc);
            f.CasPrihlaseni = TDateTime(r.logon);
            SystemApp().DbSession().SaveSessionRow(0, f);
        }
        auto *settings = CreateForm<TfmNastPrg>();
        settings->Fill(0);
        ok = Shot(settings, out + QStringLiteral("/program-settings.png")) && ok;
        settings->CloseForm();
        // The about box reads the supplier file of the installation.
        {
            auto *about = CreateForm<TfmAbout>();
            ok = Shot(about, out + QStringLiteral("/about-box.png")) && ok;
            // The colour dialog of a window with colours of its own.
            about->SetRootColors(false);
            // The about box doubles as the window whose colours are edited. It has to stay open
            // until the colour dialog, set up for it, is closed.
            about->SetGridColor(QColor(0xFF, 0xF8, 0xE0));
            auto *colors = CreateForm<TfmBarvyDb>();
            colors->SetupFor(*about);
            ok = Shot(colors, out + QStringLiteral("/colour-dialog.png")) && ok;
            colors->CloseForm();
            about->CloseForm();
        }
        // The temporary application comes back from this call and is destroyed at once, while its
        // folder still exists.
        SetSystemApp(std::move(previous));
    }
    return ok;
}
