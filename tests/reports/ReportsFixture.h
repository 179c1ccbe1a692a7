#pragma once
// An installation root of its own with the report folder below it, an accounting unit that a
// test opens by its organisation type, the windows' answers to the definitions (the printer of the
// user's settings, the tables of open windows), and message boxes scripted (m_boxes).

#include "reports/ReportGroup.h"
#include "reports/ReportRec.h"
#include "reports/ReportsSetup.h"
#include "tests/support/FakeProviders.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WidgetApp.h"
#include "tests/system/SystemAppFixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

class ReportsTest : public SystemAppTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(widgetApp());
        SystemAppTest::SetUp();
        unit = &RegisterFakeUnitData();
        unit->open = false;
        RegisterReportWindows();
    }

    // Opens a unit of the organisation type; an empty type closes it.
    void OpenUnit(const QString &typ) {
        unit->open = !typ.isEmpty();
        unit->typ = typ;
    }

    // A file below the report folder ("Ucetnictvi/Banka/01SS@Kniha.txt"); its full path.
    QString Definition(const QString &relative, const QByteArray &content = "[Nastaveni]\r\n") {
        Write(QStringLiteral("Sestavy/") + relative, content);
        return Root(QStringLiteral("Sestavy/") + relative);
    }
    // The names of the files of a folder below the report folder, sorted.
    QStringList Files(const QString &folder) const {
        return QDir(Root(QStringLiteral("Sestavy/") + folder))
            .entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // The tree built for the open unit.
    TReportGroup &Tree() {
        FillReportGroups();
        return *ReportGroups();
    }
    // "caption/caption: name" of every definition listed for the open unit, depth first.
    static QStringList Listed(const TReportGroup &group, const QString &above = QString()) {
        QStringList lines;
        for (const auto &child : group.Groups()) {
            if (!child->IsListed())
                continue;
            const QString path = above.isEmpty() ? child->Caption() : above + u'/' + child->Caption();
            for (const auto &rec : child->Definitions())
                if (rec->IsListed())
                    lines << path + QStringLiteral(": ") + rec->GetNazev();
            lines << Listed(*child, path);
        }
        return lines;
    }

    TFakeUnitData *unit = nullptr;
};
