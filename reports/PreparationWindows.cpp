#include "reports/ReportPreparation.h"

#include "forms/FormAbsDbNvg.h"
#include "forms/MsgList.h"
#include "forms/Progress.h"
#include "lib/MessageBoxes.h"
#include "lib/SqlTexts.h"
#include "lib/TextUtils.h"
#include "platform/db/TTable.h"
#include "registers/DmL.h"

#include <QtWidgets/QTreeWidget>

#include <algorithm>

// The parts of the preparation that ask the user through a window: the pickers, the series
// selected in a window's navigation tree and the gap check under its progress window.

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kChybi = QStringLiteral("... chybí");

// The lines "Code - Name" of the rows of the SELECT, sorted; the code chosen in the message
// list, empty on Storno.
QString VyberZeSeznamu(const QString &sql, const char *codeField, const QString &caption) {
    QStringList items;
    {
        TQuery q;
        q.SQL().SetText(sql);
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            items << q.FieldByName(QString::fromLatin1(codeField))->AsString() + QStringLiteral(" - ") +
                         q.FieldByName(QStringLiteral("Nazev"))->AsString();
    }
    items.sort();
    const TMsgList2Result chosen = ShowMsgListChoice(caption, items, 0);
    if (chosen.modalResult != mrOk || chosen.index < 0 || chosen.index >= items.size())
        return QString();
    return items[chosen.index].section(QStringLiteral(" - "), 0, 0);
}

// One document of the gap check: its series text and its number's value.
struct TDokladCisla {
    QString Rada;
    int Cislo;
};

} // namespace

bool IsNavigActive(const TfmAbsDbNvg *window) {
    return window && window->IsNodeSelected();
}

bool AddNavigFilter(TfmAbsDbNvg *window, QString &condition, QString &caption, const QString &captionFormat,
                    const QString &seriesField) {
    condition.clear();
    if (!window)
        return false;
    if (!IsNavigActive(window))
        return true;
    QString rada, cislo;
    if (TdmL *l = dmL())
        l->RozdelOznaceniDokladu(window->twNavig()->currentItem()->text(0), rada, cislo);
    if (rada.isEmpty())
        return true;
    condition = u'(' + seriesField + u'=' + StrToSQL(rada) + u')';
    caption += kCrLf + QString(captionFormat).replace(QStringLiteral("%s"), rada);
    return true;
}

// ---- pickers ------------------------------------------------------------------------------------------

QString VyberDoklRadu(const QString &where) {
    TdmL *l = dmL();
    if (!l)
        return QString();
    return VyberZeSeznamu(QStringLiteral("SELECT * FROM ") + SQLTableName(l->taDoklRady) + u' ' + where,
                          "Rada", QStringLiteral("Vyberte dokladovou řadu"));
}

QString VyberSloupec() {
    TdmL *l = dmL();
    if (!l)
        return QString();
    const QString caption =
        TdmL::TypOrganizace() == u"H" ? QStringLiteral("Vyberte skupinu") : QStringLiteral("Vyberte sloupec");
    return VyberZeSeznamu(QStringLiteral("SELECT * FROM ") + SQLTableName(l->taSloupce), "Sloupec", caption);
}

// ---- check reports ------------------------------------------------------------------------------------

bool KontrolaCiselRady(TTable &documents, const QString &resultPath, const QString &where, TrppInfo &,
                       const QString &numberField, const QString &seriesField) {
    CreateTabulkaMezer(resultPath);

    // Document numbers are text: they are put in order, and the smallest and the largest taken,
    // by their values, so that "10" follows "9".
    std::vector<TDokladCisla> doklady;
    {
        TQuery q;
        q.SQL().SetText(QStringLiteral("SELECT * FROM ") + SQLTableName(&documents) + QStringLiteral(" tD ") +
                        where + QStringLiteral(" ORDER BY ") + numberField);
        q.Open();
        TField *cislo = q.FieldByName(numberField);
        TField *rada = q.FieldByName(seriesField);
        for (q.First(); !q.Eof(); q.Next())
            doklady.push_back({rada->AsString(), StrToIntZero(cislo->AsString())});
    }
    std::stable_sort(doklady.begin(), doklady.end(),
                     [](const TDokladCisla &a, const TDokladCisla &b) { return a.Cislo < b.Cislo; });

    const QString mezery = TempTablePath();
    CreateTabulkaMezer(mezery);
    const int nejmensi = doklady.empty() ? 0 : doklady.front().Cislo;
    const int nejvetsi = doklady.empty() ? 0 : doklady.back().Cislo;
    qint32 ocekavane = nejmensi - 1;

    TQuery vloz;
    std::size_t pozice = 0;
    auto krok = [&](int, int count, TfmProgress &dialog) {
        const TDokladCisla &doklad = doklady[std::min(pozice, doklady.size() - 1)];
        const int a = doklad.Cislo;
        if (ocekavane < a - 1) {
            const QString chybi = QString::number(ocekavane + 1);
            ExecSqlText(vloz, QStringLiteral("INSERT INTO ") + StrToSQL(mezery) + QStringLiteral(" VALUES(") +
                                  StrToSQL(doklad.Rada + chybi) + QStringLiteral(", ") + chybi +
                                  QStringLiteral(", '', ") + StrToSQL(kChybi) + u')');
            ++ocekavane;
        } else if (a == ocekavane + 1) {
            ++pozice;
            ++ocekavane;
        } else {
            dialog.SetCount(count + 1);
            ++pozice;
            if (pozice >= doklady.size())
                dialog.SetStep(dialog.Count());
        }
        return true;
    };
    bool result = true;
    if (!doklady.empty() && nejvetsi > 0) {
        auto *progress = CreateForm<TfmProgress>();
        int modal = mrCancel;
        try {
            progress->Start(QStringLiteral("Příprava dat"),
                            QStringLiteral("Probíhá příprava dat pro sestavu"), 100, krok, nejvetsi);
            modal = progress->ShowModal();
        } catch (...) {
            progress->CloseForm();
            throw;
        }
        progress->CloseForm();
        if (modal != mrOk) {
            MsgInfo(QString(), QStringLiteral("Byla přerušena příprava dat"));
            result = false;
        }
    }

    // The missing numbers in runs: "3", "6 až 8".
    std::vector<int> cisla;
    {
        TQuery q;
        q.SQL().SetText(QStringLiteral("SELECT * FROM ") + StrToSQL(mezery) +
                        QStringLiteral(" tR ORDER BY Cislo"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            cisla.push_back(q.FieldByName(QStringLiteral("Cislo"))->AsInteger());
    }
    auto zapisBeh = [&](int od, int doCisla) {
        const QString rozmezi = od == doCisla
                                    ? QString::number(od)
                                    : QString::number(od) + QStringLiteral(" až ") + QString::number(doCisla);
        ExecSqlText(vloz, QStringLiteral("INSERT INTO ") + StrToSQL(resultPath) +
                              QStringLiteral(" VALUES('0', 0, ") + StrToSQL(rozmezi) + QStringLiteral(", ") +
                              StrToSQL(kChybi) + u')');
    };
    if (!cisla.empty()) {
        int zacatek = cisla.front();
        int konec = zacatek;
        for (std::size_t i = 1; i < cisla.size(); ++i) {
            if (cisla[i] == konec + 1) {
                konec = cisla[i];
            } else if (cisla[i] != konec) {
                zapisBeh(zacatek, konec);
                zacatek = konec = cisla[i];
            }
        }
        zapisBeh(zacatek, konec);
    }
    return result;
}
