/*
 * Prepares the data that reports print. It turns the run's range, dates and navigation choice into
 * SQL conditions, copies SELECT results into temporary tables, and fills the error and gap tables
 * of the check reports. Work that needs a query object takes it from CreateAuxQuery, which
 * registers it with the run under an object name, and gives it back through FreeAuxQuery. CREATE
 * statements take their text widths from data-module fields, and the INSERT statements depend on
 * the same column order. The gap check runs in two passes, single missing numbers first and then
 * runs of them.
 */
#include "reports/ReportPreparation.h"

#include "accounting/DmC.h"
#include "lib/DataSetUtils.h"
#include "lib/EngineSettings.h"
#include "lib/FilePaths.h"
#include "lib/MessageBoxes.h"
#include "lib/SqlTexts.h"
#include "lib/TextUtils.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Formatting.h"
#include "platform/db/TTable.h"
#include "platform/report/ReportElements.h"
#include "platform/report/ReportModel.h"
#include "registers/DmL.h"
#include "reports/Logging.h"
#include "reports/ReportRun.h"
#include "reports/ReportTypes.h"
#include "system/DataModules.h"
#include "system/DmG.h"
#include "system/Firmy.h"
#include "system/FolderLayout.h"
#include "system/GenUtils.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kChybi = QStringLiteral("... chybí");

// A column of a CREATE statement for a text field of the size of a data-module field.
QString Character(const QString &name, const TField *sizeOf) {
    // The text ends in a comma and a blank, so another column has to follow it in the CREATE
    // statement. A six-character field gives "Doklad CHARACTER (6), ".
    return name + QStringLiteral(" CHARACTER (") + QString::number(sizeOf ? sizeOf->Size() : 0) +
           QStringLiteral("), ");
}

// Null at either level is passed on: no table and no such field both give null, which InsertChyba
// takes as "no known width" and then leaves the value uncut.
TField *PoleModulu(TTable *table, const char *field) {
    return table ? table->FindField(QString::fromLatin1(field)) : nullptr;
}

TTable *Denik() {
    TdmC *c = dmC();
    return c ? c->taDenik : nullptr;
}

// The lines "Code - Name" of the rows of the SELECT, sorted; the code chosen in the message
// list, empty on Storno. No rows: the text given for them (when there is one) instead of the list.
QString VyberZeSeznamu(const QString &sql, const char *codeField, const QString &caption,
                       const QString &emptyText = QString()) {
    QStringList items;
    {
        // The scope destroys the query, and its open result with it, before a message or the list
        // is shown to the user.
        TQuery q;
        q.SQL().SetText(sql);
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            items << q.FieldByName(QString::fromLatin1(codeField))->AsString() + QStringLiteral(" - ") +
                         q.FieldByName(QStringLiteral("Nazev"))->AsString();
    }
    // Sorting has to come before the list is shown, because the index that comes back is looked up
    // in this same list.
    items.sort();
    if (items.isEmpty() && !emptyText.isEmpty()) {
        MsgInfo(QString(), emptyText);
        return QString();
    }
    const int chosen = SystemApp().Providers().ReportWindows().ChooseFromList(caption, items);
    // A negative index is a cancelled choice; the upper bound also covers an empty list, where no
    // index is valid.
    if (chosen < 0 || chosen >= items.size())
        return QString();
    // The code is what stands before the first separator: "FA - Faktury - tuzemsko" gives "FA". A
    // code must therefore not contain " - " itself.
    return items[chosen].section(QStringLiteral(" - "), 0, 0);
}

// One document of the gap check: its series text and its number's value.
struct TDokladCisla {
    QString Rada;
    int Cislo;
};

} // namespace

// ---- the auxiliary query --------------------------------------------------------------------------

bool TAuxQuery::OpenChecked() {
    try {
        Open();
    } catch (const EDatabaseError &e) {
        // The message box gives no cause, so the database's own text goes to the log with the
        // query's object name, which CreateAuxQuery set.
        qCWarning(lcReports).noquote() << "the query" << objectName() << "cannot be opened:" << e.what();
        MessageService::show(QStringLiteral("Pro tisk sestavy nelze použít nastavený filtr"), QString(),
                             mb::OK);
        return false;
    }
    return true;
}

TAuxQuery *CreateAuxQuery(const QString &name, TReportRun &report, QObject &owner) {
    // The object name works as a lock: while a query of that name is a direct child of the owner,
    // a second preparation is refused. Callers have to check for null before they use the result.
    if (owner.findChild<QObject *>(name, Qt::FindDirectChildrenOnly)) {
        MsgWarning(QString(), QStringLiteral("Prosím vyčtejte až bude dokončena příprava sestavy."));
        return nullptr;
    }
    auto *query = new TAuxQuery(&owner);
    query->setObjectName(name);
    // The owner would free the query only at its own end; the entry in the run's list ties it to
    // the shorter life of the run.
    report.AuxQueries.push_back(query);
    return query;
}

TAuxQuery *CreateAuxQuery(TrppInfo &info) {
    return CreateAuxQuery(info.Report->SourceName, *info.Report, ReportQueryOwner());
}

void FreeAuxQuery(TReportRun &report, TAuxQuery *query) {
    if (!query)
        return;
    auto &list = report.AuxQueries;
    // The entry has to go before the delete: a QPointer turns null when its object dies, so a
    // later search for this address would find nothing and leave a null entry behind. Deleting the
    // query also takes it from its owner's children, which makes the name free for the next
    // CreateAuxQuery.
    list.erase(std::remove(list.begin(), list.end(), QPointer<TQuery>(query)), list.end());
    delete query;
}

// ---- SQL --------------------------------------------------------------------------------------------

void ExecSqlText(TQuery &query, const QString &text) {
    // Closing first lets one query object be used for a whole series of statements, as the gap
    // check does with its inserts.
    query.Close();
    query.SQL().SetText(text);
    query.ExecSQL();
}

void CreateTempTable(const QString &tablePath, const QString &createStatement) {
    {
        // The scope ends the creating query before the same table is opened for exclusive use
        // below.
        TQuery create;
        create.SQL().SetText(createStatement);
        create.ExecSQL();
    }
    TTable table;
    table.SetTableName(tablePath);
    // Exclusive mode is set while the table is still closed, since it takes effect when the table
    // is opened.
    table.SetExclusive(true);
    table.Open();
    SetCzechLanguageDriver(&table);
}

QString TempTablePath(const QString &extension) {
    const QString folder = GetWrkDir();
    QDir().mkpath(folder);
    return TempFileNameIn(folder, extension);
}

QString FieldSqlDef(const TField &field) {
    const QString name = field.FieldName() + u' ';
    // Only text and byte fields carry a length, so a 30-character field Nazev becomes "Nazev
    // CHARACTER(30)" and a date field Datum just "Datum DATE".
    switch (field.DataType()) {
    case ftString:
        return name + QStringLiteral("CHARACTER(%1)").arg(field.Size());
    case ftInteger:
        return name + QStringLiteral("INTEGER");
    case ftBoolean:
        return name + QStringLiteral("BOOLEAN");
    case ftFloat:
        return name + QStringLiteral("FLOAT");
    case ftBCD:
        return name + QStringLiteral("DECIMAL");
    case ftDate:
        return name + QStringLiteral("DATE");
    case ftDateTime:
        return name + QStringLiteral("TIMESTAMP");
    case ftBytes:
        return name + QStringLiteral("BYTES(%1)").arg(field.Size());
    default:
        return name;
    }
}

int CopyQueryToTable(const QString &databaseName, const QString &tableName, const QString &sql,
                     TQuery *query) {
    if (query) {
        // The query receives the text but is not opened here; the rows are copied by
        // CreateTableFromSQL from the same text.
        query->Close();
        query->SQL().SetText(sql);
    }
    return CreateTableFromSQL(databaseName, tableName, sql);
}

int SelectRangeToTable(const QString &sql, const QString &tablePath, TrppInfo &info) {
    // The run's report has to be set, as its source name and query list are used here. The
    // condition is appended as a WHERE clause, so the given SELECT must end where one may follow,
    // with no WHERE or ORDER BY of its own.
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return 0;
    try {
        QString text = sql;
        const QString condition = ApplyRppRange(info, query);
        if (!condition.isEmpty())
            text += kCrLf + QStringLiteral(" WHERE ") + kCrLf + condition + kCrLf;
        const int rows = CopyQueryToTable(QString(), tablePath, text, query);
        FreeAuxQuery(*info.Report, query);
        return rows;
    } catch (...) {
        // Without this the query would stay among the owner's children after an error, and the
        // next request for the same name would be refused.
        FreeAuxQuery(*info.Report, query);
        throw;
    }
}

QVariant SqlScalar(const QString &sql, const QVariant &defaultValue) {
    TQuery query;
    query.SQL().SetText(sql);
    query.Open();
    // No row and a Null are separate cases. A SUM over no records still returns one row holding
    // Null and so gives the default, while a plain SELECT that finds nothing ends here.
    if (query.Eof() || query.Fields().Count() == 0)
        return 0;
    const TField *field = query.Fields()[0];
    return field->IsNull() ? defaultValue : field->AsVariant();
}

// ---- conditions -------------------------------------------------------------------------------------

QString And(const QString &a, const QString &b) {
    return JoinConditions(a, QStringLiteral("and"), b);
}

QString Where(const QString &condition) {
    return condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition;
}

QString ApplyRppRange(const TrppInfo &info, TDataSet *query) {
    QString condition;
    if (query) {
        // Kind 3 depends on the caller: with a query it gives the period's SQL and the range
        // filter goes onto the query, without one it gives the range's own SQL. Kinds outside 0 to
        // 3 give an empty condition in both branches.
        if (info.RangeKind == 1 || info.RangeKind == 2)
            condition = info.RangeSql;
        else if (info.RangeKind == 0 || info.RangeKind == 3)
            condition = info.PeriodSql;
        ApplyFilterText(query, info.RangeFilter, info.FilterOptions);
    } else if (info.RangeKind == 0) {
        condition = info.PeriodSql;
    } else if (info.RangeKind >= 1 && info.RangeKind <= 3) {
        condition = info.RangeSql;
    }
    return condition;
}

QString RangeCondition(const QString &fieldName, TDateTime start, TDateTime end) {
    QString od, doDne;
    // A date value of 0 stands for "no bound". With only an end date the result is the single part
    // "(Datum<=...)", and with neither date it is empty.
    if (start.value() != 0)
        od = u'(' + fieldName + QStringLiteral(">=") + DateToSQL(start) + u')';
    if (end.value() != 0)
        doDne = u'(' + fieldName + QStringLiteral("<=") + DateToSQL(end) + u')';
    return JoinConditions(od, QStringLiteral("and"), doDne);
}

void DateRangeCondition(const TDataSet *table, const QString &fieldName, bool useFrom, bool useTo,
                        TDateTime start, TDateTime end, QString &condition, QString &caption) {
    // These two flags steer both the condition and the caption, so the printed period names just
    // the bounds that restrict the data.
    const bool od = useFrom && start.value() != 0;
    const bool doDne = useTo && end.value() != 0;
    // A bound that is switched off is passed as 0, which RangeCondition leaves out.
    const QString period = RangeCondition(fieldName, od ? start : TDateTime(0), doDne ? end : TDateTime(0));
    // The condition is extended, while the caption below is replaced; a caller that collects
    // several captions has to keep the earlier text itself.
    condition = JoinConditions(condition, QStringLiteral("and"), period);
    const QString odText = FormatDateTime(QStringLiteral("ddddd"), start);
    const QString doText = FormatDateTime(QStringLiteral("ddddd"), end);
    const TField *field = table ? table->FindField(fieldName) : nullptr;
    const QString label = field ? field->DisplayLabel() : fieldName;
    if (od && doDne)
        caption = QStringLiteral("Období %1 až %2 (%3)").arg(odText, doText, label);
    else if (od)
        caption = QStringLiteral("Období od %1 (%2)").arg(odText, label);
    else if (doDne)
        caption = QStringLiteral("Období do %1 (%2)").arg(doText, label);
    else
        caption.clear();
}

bool IsNavigActive(const TrppInfo &info, const char *window) {
    // The nodes are looked up in the run's own map and not in the window, so a window missing from
    // the map counts as not active.
    const auto uzel = info.NavigNodes.find(QLatin1String(window));
    return uzel != info.NavigNodes.end() && uzel->second.Chosen();
}

bool AddNavigFilter(const TrppInfo &info, const char *window, QString &condition, QString &caption,
                    const QString &captionFormat, const QString &seriesField) {
    // Cleared before any return, so no condition from an earlier call survives. The result tells
    // whether the window is in the map, not whether a condition was made: true with an empty
    // condition is a normal outcome.
    condition.clear();
    const auto uzel = info.NavigNodes.find(QLatin1String(window));
    if (uzel == info.NavigNodes.end())
        return false;
    if (!uzel->second.Chosen())
        return true;
    QString rada, cislo;
    // The node's text is split into series and number and only the series is used. Without the
    // data module the series stays empty and the data is not restricted.
    if (TdmL *l = dmL())
        l->RozdelOznaceniDokladu(uzel->second.Text, rada, cislo);
    if (rada.isEmpty())
        return true;
    condition = u'(' + seriesField + u'=' + StrToSQL(rada) + u')';
    // The caption is appended to, unlike in DateRangeCondition, and only when a series was found.
    // The format is copied first because replace changes the string it is called on.
    caption += kCrLf + QString(captionFormat).replace(QStringLiteral("%s"), rada);
    return true;
}

QString TextProNepodvojne(const QString &text) {
    return IsPodvojneUcetnictvi(TdmL::TypOrganizace()) ? QString() : text;
}

// ---- pickers ------------------------------------------------------------------------------------------

QString VyberDoklRadu(const QString &where) {
    TdmL *l = dmL();
    if (!l)
        return QString();
    // The WHERE text is put into the statement as it is, so it has to bring its own keyword; an
    // empty text offers the whole table.
    return VyberZeSeznamu(QStringLiteral("SELECT * FROM ") + SQLTableName(l->taDoklRady) + u' ' + where,
                          "Rada", QStringLiteral("Vyberte dokladovou řadu"),
                          QStringLiteral("Agenda nemá žádnou dokladovou řadu."));
}

QString VyberSloupec() {
    TdmL *l = dmL();
    if (!l)
        return QString();
    const QString caption =
        TdmL::TypOrganizace() == u"H" ? QStringLiteral("Vyberte skupinu") : QStringLiteral("Vyberte sloupec");
    // No text for an empty result is given, so the list is shown even when it has no rows.
    return VyberZeSeznamu(QStringLiteral("SELECT * FROM ") + SQLTableName(l->taSloupce), "Sloupec", caption);
}

// ---- check reports ------------------------------------------------------------------------------------

namespace {
// The width of the message column of the error table.
constexpr int kDelkaChyby = 150;
} // namespace

void CreateTabulkaChyb(const QString &tablePath) {
    TTable *denik = Denik();
    TdmC *c = dmC();
    // InsertChyba writes its values without column names, so the order of the columns here and of
    // the values there must be changed together.
    const QString statement =
        QStringLiteral("CREATE TABLE ") + StrToSQL(tablePath) + QStringLiteral(" (") +
        QStringLiteral("Datum DATE, ") + Character(QStringLiteral("Doklad"), PoleModulu(denik, "Doklad")) +
        Character(QStringLiteral("DoklRada"), PoleModulu(denik, "DoklRada")) +
        Character(QStringLiteral("DokladS"), PoleModulu(denik, "DokladS")) +
        Character(QStringLiteral("VarSym"), PoleModulu(denik, "VarSym")) +
        Character(QStringLiteral("FirmaNazev"), PoleModulu(c ? c->taPokladna : nullptr, "FirmaNazev")) +
        Character(QStringLiteral("Text"), PoleModulu(denik, "Text")) +
        QStringLiteral("Castka FLOAT(12,2), ") + QStringLiteral("TypChyby CHARACTER (2), ") +
        QStringLiteral("Chyba CHARACTER (") + QString::number(kDelkaChyby) + QStringLiteral(") ") + u')';
    CreateTempTable(tablePath, statement);
}

void InsertChyba(TQuery &query, const QString &tablePath, TDateTime datum, const QString &doklad,
                 const QString &doklRada, const QString &dokladS, const QString &varSym,
                 const QString &firmaNazev, const QString &text, double castka, const QString &typChyby,
                 const QString &chyba) {
    // A text longer than its column is cut to the column's width, so that a long message or an
    // item's designation from series and number is written instead of failing the run.
    TTable *denik = Denik();
    TdmC *c = dmC();
    // The width comes from the same data-module field that sized the column in CreateTabulkaChyb,
    // so both must run with the same data modules present. Cutting comes before StrToSQL, so the
    // quotes are not counted as part of the width.
    const auto vejde = [](const QString &value, const TField *sizeOf) {
        return StrToSQL(sizeOf && sizeOf->Size() > 0 ? value.left(sizeOf->Size()) : value);
    };
    // The values stand in the column order of CreateTabulkaChyb. The error type is written uncut,
    // so callers have to keep it within the two characters of its column.
    const QStringList values{DateToSQL(datum),
                             vejde(doklad, PoleModulu(denik, "Doklad")),
                             vejde(doklRada, PoleModulu(denik, "DoklRada")),
                             vejde(dokladS, PoleModulu(denik, "DokladS")),
                             vejde(varSym, PoleModulu(denik, "VarSym")),
                             vejde(firmaNazev, PoleModulu(c ? c->taPokladna : nullptr, "FirmaNazev")),
                             vejde(text, PoleModulu(denik, "Text")),
                             FormatFloatDot(QStringLiteral("0.0000"), castka),
                             StrToSQL(typChyby),
                             StrToSQL(chyba.left(kDelkaChyby))};
    ExecSqlText(query, QStringLiteral("INSERT INTO ") + StrToSQL(tablePath) + QStringLiteral(" VALUES(") +
                           values.join(QStringLiteral(", ")) + u')');
}

void CreateTabulkaMezer(const QString &tablePath) {
    const QString statement = QStringLiteral("CREATE TABLE ") + StrToSQL(tablePath) + QStringLiteral(" (") +
                              Character(QStringLiteral("Doklad"), PoleModulu(Denik(), "Doklad")) +
                              QStringLiteral("Cislo INTEGER, Rozmezi CHARACTER (20), Msg CHARACTER (40)") +
                              u')';
    CreateTempTable(tablePath, statement);
}

bool KontrolaCiselRady(TTable &documents, const QString &resultPath, const QString &where, TrppInfo &,
                       const QString &numberField, const QString &seriesField) {
    CreateTabulkaMezer(resultPath);

    // Document numbers are text: they are put in order, and the smallest and the largest taken,
    // by their values, so that "10" follows "9".
    std::vector<TDokladCisla> doklady;
    {
        TQuery q;
        // The table has the alias tD, which the WHERE text may use for its fields. The sort by
        // text here only settles the order of equal values, such as "01" and "1", which the stable
        // sort below preserves.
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

    // A scratch table for single missing numbers; the result table receives only the finished
    // runs.
    const QString mezery = TempTablePath();
    CreateTabulkaMezer(mezery);
    const int nejmensi = doklady.empty() ? 0 : doklady.front().Cislo;
    const int nejvetsi = doklady.empty() ? 0 : doklady.back().Cislo;
    // Holds the last number accounted for. Starting one below the smallest means numbers before
    // the first document are not reported: for 3, 5, 9 it starts at 2.
    qint32 ocekavane = nejmensi - 1;

    TQuery vloz;
    std::size_t pozice = 0;
    // Each call does one of three things: writes one missing number, accepts the expected
    // document, or passes over a repeated number. For 3, 3, 5 it accepts 3, passes over the second
    // 3, writes 4 as missing and accepts 5.
    auto krok = [&](TStepLoop &loop) {
        // The position can already be past the last document when a further step is asked for; the
        // clamp then rereads the last one, which lands in the branch for repeated numbers.
        const TDokladCisla &doklad = doklady[std::min(pozice, doklady.size() - 1)];
        const int a = doklad.Cislo;
        if (ocekavane < a - 1) {
            // The series is that of the document after the gap. The position stays where it is, so
            // a gap of several numbers is written one number per step.
            const QString chybi = QString::number(ocekavane + 1);
            ExecSqlText(vloz, QStringLiteral("INSERT INTO ") + StrToSQL(mezery) + QStringLiteral(" VALUES(") +
                                  StrToSQL(doklad.Rada + chybi) + QStringLiteral(", ") + chybi +
                                  QStringLiteral(", '', ") + StrToSQL(kChybi) + u')');
            ++ocekavane;
        } else if (a == ocekavane + 1) {
            ++pozice;
            ++ocekavane;
        } else {
            // A repeated number uses up a step without advancing the expected value, so the step
            // count grows by one to make up for it. Once the documents are used up, the step is
            // put level with the count.
            ++loop.Count;
            ++pozice;
            if (pozice >= doklady.size())
                loop.Step = loop.Count;
        }
        return true;
    };
    bool result = true;
    // The largest number serves as the step count, which is enough for positive numbers: 3 to 9
    // needs seven steps and nine are given. When no number is above 0 there is nothing to count
    // through.
    if (!doklady.empty() && nejvetsi > 0) {
        const bool cele = SystemApp().Providers().ReportWindows().RunSteps(
            QStringLiteral("Příprava dat"), QStringLiteral("Probíhá příprava dat pro sestavu"), 100, nejvetsi,
            krok);
        if (!cele) {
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
    // Only the range and the message matter in a result row; Doklad and Cislo get fixed zeros. The
    // values follow the column order of CreateTabulkaMezer.
    auto zapisBeh = [&](int od, int doCisla) {
        const QString rozmezi = od == doCisla
                                    ? QString::number(od)
                                    : QString::number(od) + QStringLiteral(" až ") + QString::number(doCisla);
        ExecSqlText(vloz, QStringLiteral("INSERT INTO ") + StrToSQL(resultPath) +
                              QStringLiteral(" VALUES('0', 0, ") + StrToSQL(rozmezi) + QStringLiteral(", ") +
                              StrToSQL(kChybi) + u')');
    };
    // Neighbouring numbers are joined into runs. For 4, 6, 7, 8 the 6 ends the first run, which is
    // written as "4", and the second grows to "6 až 8".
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
        // A run is written when the next one begins, so the last run is still open here and needs
        // its own call.
        zapisBeh(zacatek, konec);
    }
    return result;
}

// ---- hook ---------------------------------------------------------------------------------------------

void FillLogoAndLabels(TReportRun &report, TReportTemplate &form) {
    const TBoFirma *firma = SystemApp().Providers().UnitData().CurrentFirma();
    const QString logo = firma ? firma->GetLogoFile() : QString();
    for (const QString &name : {QStringLiteral("LogoFirmy"), QStringLiteral("LogoFirmy2")}) {
        auto *image = form.Find<TReportImage>(name);
        if (!image)
            continue;
        // The image ends up either with the unit's logo or empty: a missing path, a missing file
        // and a failed load all clear it, so no picture from the template is left in place.
        image->FileName.clear();
        if (logo.isEmpty() || !QFileInfo::exists(logo) || !image->LoadPicture(logo))
            image->Picture = QImage();
    }

    auto *g = static_cast<TdmG *>(SystemApp().DataModules().dmG());
    // The labels need the field dictionary open; without it the template's own captions stay as
    // they are.
    if (!g || !g->taFields || !g->taFields->Active())
        return;
    const QString typ = TdmL::TypOrganizace();
    for (const TReportRun::TRunDataSet &entry : report.DataSets) {
        // Entries that are not tables, such as queries, are skipped, because the dictionary is
        // searched by table name.
        const auto *table = qobject_cast<const TTable *>(entry.DataSet.data());
        if (!table)
            continue;
        const QString tableName = table->TableName();
        for (const QString &name :
             {QStringLiteral("Stredisko"), QStringLiteral("Vykon"), QStringLiteral("Zakazka")}) {
            auto *label = form.Find<TReportLabel>(name);
            if (!label)
                continue;
            const QString keys = QStringLiteral("TableName;FieldName;ProUcto");
            // The entry with an empty ProUcto is tried first and the one for the unit's
            // organisation type only when that gives nothing. If neither exists the caption is
            // kept; if several tables of the run have an entry, the last one in the list wins.
            QVariant text = LookupEx(g->taFields, keys, QVariantList{tableName, name, QString()},
                                     QStringLiteral("DisplayLabel"), QVariant(), true, true);
            if (text.isNull() || !text.isValid())
                text = LookupEx(g->taFields, keys, QVariantList{tableName, name, typ},
                                QStringLiteral("DisplayLabel"), QVariant(), true, true);
            if (text.isValid() && !text.isNull())
                label->Caption = text.toString();
        }
    }
}
