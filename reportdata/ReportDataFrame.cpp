/*
 * Shared steps of report preparation: writing work tables, walking a source under the step window,
 * recalculating account states and handing the result query to the report. The row writer starts
 * its transaction at first use and needs Zavri to keep the rows; destroyed before that, it rolls
 * them back. Account states are passed on as the path of a copied table, where an empty path means
 * a cancelled recalculation. TVsechnyZaznamy lifts the filter, and on request the master link,
 * from a table for its own lifetime.
 */
#include "reportdata/ReportDataFrame.h"

#include "accounting/DmC.h"
#include "accounting/WorkingChart.h"
#include "lib/Cleanup.h"
#include "lib/DateUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/RecordKeys.h"
#include "lib/SqlTexts.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "platform/sql/SqlEngine.h"
#include "platform/sql/TQuery.h"
#include "registers/DmL.h"
#include "reportdata/Logging.h"
#include "reports/ReportPreparation.h"
#include "reports/ReportRec.h"
#include "reports/ReportRun.h"
#include "reports/ReportTypes.h"
#include "system/ReportWindows.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QUuid>

#include <exception>

QString RadaFormat() {
    return QStringLiteral("Dokladová řada %s ");
}

QString Tabulka(const TTable *table) {
    return SQLTableName(table);
}

QString SloupecJako(const TTable *table, const QString &field, const QString &name) {
    const TField *f = table->FieldByName(field);
    const QString definice = FieldSqlDef(*f);
    // The definition is taken to begin with the field's name, which is cut off by length: for a
    // field "Text" defined as "Text CHARACTER (40)", the name "Popis" gives "Popis CHARACTER
    // (40)".
    return name.isEmpty() ? definice : name + definice.mid(f->FieldName().size());
}

QString ZnakyJako(const QString &name, const TTable *table, const QString &field) {
    return name + QStringLiteral(" CHARACTER (") + QString::number(table->FieldByName(field)->Size()) + u')';
}

void VytvorTabulku(const QString &path, const QStringList &columns) {
    CreateTempTable(path, QStringLiteral("CREATE TABLE ") + StrToSQL(path) + QStringLiteral(" (") +
                              columns.join(QStringLiteral(", ")) + u')');
}

TVkladaniDoTabulky::TVkladaniDoTabulky(const QString &path) {
    // Only the names are set here. The table is opened by the first Set or Zapis, so a writer that
    // gets no row never touches the file.
    m_table.SetDatabaseName(QFileInfo(path).absolutePath());
    m_table.SetTableName(QFileInfo(path).fileName());
}

TVkladaniDoTabulky::~TVkladaniDoTabulky() {
    // Zavri clears m_db as its last but one step, so a database still held here means the rows
    // were not committed, for instance because an exception left the caller.
    if (!m_db)
        return;
    RunLogged(
        [this] {
            if (m_table.State() == dsInsert)
                m_table.Cancel();
            m_hromadne.reset();
            if (m_db->InTransaction())
                m_db->Rollback();
            m_table.Close();
        },
        QStringLiteral("rolling back the rows of the work table ") + m_table.TableName());
}

void TVkladaniDoTabulky::Zacni() {
    if (m_db)
        return;
    m_db = std::make_unique<TDatabase>();
    // The random part keeps the database names of several writers apart when they are alive at
    // once.
    m_db->SetDatabaseName(QStringLiteral("VarnelPraceSestavy") + QUuid::createUuid().toString(QUuid::Id128));
    m_db->SetParams({QStringLiteral("PATH=") + QDir::toNativeSeparators(m_table.DatabaseName())});
    m_db->Open();
    m_db->StartTransaction();
    m_table.Open();
    // The posted rows are not read back one by one.
    m_hromadne.emplace(&m_table);
}

TField *TVkladaniDoTabulky::Pole(const QString &column) {
    Zacni();
    // The first column set after a Zapis begins the new row, so callers need no call of their own
    // to start one.
    if (m_table.State() != dsInsert)
        m_table.Append();
    // The reference points into the map, so the lookup by name is done once per column and its
    // result is kept for the following rows.
    TField *&pole = m_pole[column];
    if (!pole)
        pole = m_table.FieldByName(column);
    return pole;
}

void TVkladaniDoTabulky::Set(const QString &column, const QVariant &value) {
    TField *pole = Pole(column);
    // An invalid value leaves the column as the new row has it; it does not clear a value set
    // earlier in the same row.
    if (value.isValid())
        pole->SetAsVariant(value);
}

void TVkladaniDoTabulky::SetZkraceny(const QString &column, const QString &text) {
    TField *pole = Pole(column);
    // A text of 50 characters for a column of 40 keeps its first 40. A column that reports size 0
    // has no width to cut to and takes the whole text.
    pole->SetAsString(pole->Size() > 0 ? text.left(pole->Size()) : text);
}

void TVkladaniDoTabulky::Zapis() {
    Zacni();
    // Without a preceding Set a row is still written, with no column filled in.
    if (m_table.State() != dsInsert)
        m_table.Append();
    m_table.Post();
}

void TVkladaniDoTabulky::Zavri() {
    if (!m_db)
        return;
    // A row begun by Set but not finished by Zapis is dropped, not committed.
    if (m_table.State() == dsInsert)
        m_table.Cancel();
    m_hromadne.reset();
    // If the commit throws, m_db is still held and the destructor rolls back. After success the
    // writer is back in its first state, and a further Set would begin a new transaction.
    m_db->Commit();
    m_table.Close();
    m_db.reset();
    // The kept field pointers belong to the opened table and are looked up anew after the next
    // opening.
    m_pole.clear();
}

QString PripravaDatText() {
    return QStringLiteral("Probíhá příprava dat pro sestavu");
}

bool ProjdiZdroj(TDataSet &source, const QString &action, const std::function<void(TDataSet &)> &row) {
    source.First();
    const int count = int(source.RecordCount());
    const bool cele = SystemApp().Providers().ReportWindows().RunSteps(QStringLiteral("Příprava dat"), action,
                                                                       100, count, [&](TStepLoop &) {
                                                                           // The number of steps is the record count taken at
                                                                           // the start. If the source ends sooner, the
                                                                           // remaining steps do nothing and the pass still
                                                                           // counts as complete. The row function must not move
                                                                           // the source itself, as the step does that.
                                                                           if (source.Eof())
                                                                               return true;
                                                                           row(source);
                                                                           source.Next();
                                                                           return true;
                                                                       });
    // The rows handled before the stop have had their effect; whether they are kept is up to the
    // caller.
    if (!cele) {
        MsgInfo(QString(), QStringLiteral("Byla přerušena příprava dat"));
        return false;
    }
    return true;
}

void ObdobiDeniku(TrppInfo &info) {
    DateRangeCondition(ModulC().taDenik, QStringLiteral("KdyUcPripad"), info.UseOd, info.UseDo, info.DatumOd,
                       info.DatumDo, info.PeriodSql, info.Selection);
}

QString SmerNepodvojne() {
    return TextProNepodvojne(QStringLiteral(", t2.SmerPlatby"));
}

QString RegistrKDeniku(const TTable *registr, const QString &pole, const QString &sloupce) {
    // The right join keeps journal rows without a register record; their t1 columns are then Null.
    // Callers add their select list in front and refer to the register as t1 and the journal as
    // t2.
    QString z = QStringLiteral(" FROM ") + Tabulka(registr) + QStringLiteral(" t1 RIGHT OUTER JOIN ") +
                Tabulka(ModulC().taDenik) + QStringLiteral(" t2 ON (t1.") + pole + QStringLiteral(" = t2.") +
                pole + u')';
    if (!sloupce.isEmpty())
        z += QStringLiteral(" LEFT OUTER JOIN ") + Tabulka(ModulL().taSloupce) + u' ' + sloupce +
             QStringLiteral(" ON (t2.Sloupec = ") + sloupce + QStringLiteral(".Sloupec)");
    return z;
}

QString SkupinaAPoradi(const QString &skupina, const QString &poradi) {
    // The grouping may be empty, the order may not, since ORDER BY is added in either case.
    return (skupina.isEmpty() ? QString() : QStringLiteral(" GROUP BY ") + skupina) +
           QStringLiteral(" ORDER BY ") + poradi;
}

bool RozsahZDeniku(const TrppInfo &info) {
    const TdmC *c = dmC();
    const TTable *zdroj = info.Report ? info.Report->MarkedSource.data() : nullptr;
    // False without a report, without its marked source or without the accounting module, so
    // callers can ask in any of these states.
    return c && zdroj && zdroj->TableName().compare(c->taDenik->TableName(), Qt::CaseInsensitive) == 0;
}

QString StavyUctu(TrppInfo &info, bool filtr) {
    return StavyUctu(info, filtr ? info.RangeFilter : QString());
}

QString StavyUctu(TrppInfo &info, const QString &filtr) {
    TDateTime sledovaneOd, sledovaneDo;
    const bool sledovane = SledovaneObdobi(sledovaneOd, sledovaneDo);
    TDateTime od = info.DatumOd;
    TDateTime doDne = info.DatumDo;
    // One missing bound replaces both: a run from 1 March with no end date is calculated for the
    // whole tracked period, or for this year if none is tracked, and not from 1 March.
    if (od.value() == 0 || doDne.value() == 0) {
        od = sledovane ? sledovaneOd : StartOfThisYear();
        doDne = sledovane ? sledovaneDo : EndOfThisYear();
    }
    // The chart holds the figures of its tracked period already.
    const bool ulozene = filtr.isEmpty() && sledovane && od == sledovaneOd && doDne == sledovaneDo;
    std::unique_ptr<TPracovniRozvrh> rozvrh;
    const bool cele = SystemApp().Providers().ReportWindows().RunSteps(
        QStringLiteral("Aktualizace stavu účtů"),
        QStringLiteral("Probíhá přepočet obratů a zůstatků účtů za období"), 1, 1, [&](TStepLoop &krok) {
            rozvrh =
                PripravPracovniRozvrh(ulozene, filtr, od, doDne, [&](int pozice, int celkem, bool &storno) {
                    // The recalculation's own progress is shown inside the single step of the
                    // window. A negative position is raised to 0, and the user's stop is handed
                    // back through storno.
                    storno = krok.StornoWithin(std::max(pozice, 0), celkem);
                });
            // A missing chart means that the recalculation was stopped, which ends the step loop
            // as cancelled.
            return rozvrh != nullptr;
        });
    if (!cele)
        return QString();
    return KopieStavu(std::move(rozvrh));
}

QString KopieStavu(std::unique_ptr<TPracovniRozvrh> rozvrh) {
    if (!rozvrh)
        return QString();
    // The working chart is held alone and removes its file when it is freed; the run's queries
    // read a copy.
    const QString zdroj = TableFilePath(rozvrh.get());
    // The path is taken before this and the file is read after it: the chart has to let go of its
    // table before the statement can select from it.
    rozvrh->Close();
    const QString path = TempTablePath(QStringLiteral("r.DB"));
    CreateTableFromSQL(QString(), path, QStringLiteral("SELECT * FROM ") + StrToSQL(zdroj));
    // The engine gives up its hold on the chart's file, because the chart, owned by this function,
    // is freed on return and removes that file.
    sql::defaultEngine().releaseTable(zdroj);
    return path;
}

void ZaregistrujVysledek(TrppInfo &info, TAuxQuery &query, TDataSource *source) {
    info.DataSet = &query;
    (source ? *source : AuxDataSource()).SetDataSet(&query);
    info.Report->PrevezmiFormaty(query);
    info.DataSetNames << query.objectName();
    // The hook runs after the report is loaded, so it is set here together with the data. A report
    // must be present in the info.
    info.Report->AfterLoadedHook = &FillLogoAndLabels;
}

bool OtevriVysledek(TrppInfo &info, TAuxQuery &query, const QString &sql, TDataSource *source) {
    query.Close();
    query.SQL().SetText(sql);
    const bool opened = query.OpenChecked();
    // The query is registered even when the opening did not succeed; the caller learns of that
    // from the returned value.
    ZaregistrujVysledek(info, query, source);
    return opened;
}

TVsechnyZaznamy::TVsechnyZaznamy(TTable &table, bool odpojitOdHlavicky)
    : m_table(table), m_otevrena(!table.Active()), m_filtrovano(table.Filtered()),
      m_odpojena(odpojitOdHlavicky) {
    if (m_otevrena)
        m_table.Open();
    // The key is read after the opening and before the filter and the link are lifted, while the
    // table still stands on the record to return to.
    m_klic = GetPrimaryKeyStr(&m_table);
    m_table.DisableControls();
    m_table.SetFiltered(false);
    if (m_odpojena) {
        m_indexName = m_table.IndexName();
        m_masterSource = m_table.MasterSource();
        m_masterFields = m_table.MasterFields();
        // The saved link is taken off before the index, so the table is no longer tied to the
        // header's record when the index changes.
        m_table.SetMasterSource(nullptr);
        m_table.SetMasterFields(QString());
        m_table.SetIndexName(QString());
    }
}

TVsechnyZaznamy::~TVsechnyZaznamy() {
    try {
        if (m_odpojena) {
            // Put back in the reverse order of the removal: the index and the fields are in place
            // again when the master source is connected.
            m_table.SetIndexName(m_indexName);
            m_table.SetMasterFields(m_masterFields);
            m_table.SetMasterSource(m_masterSource);
        }
        m_table.EnableControls();
        m_table.SetFiltered(m_filtrovano);
        // A table opened by this object had no position worth keeping, so it is closed and not
        // searched.
        if (m_otevrena) {
            m_table.Close();
            return;
        }
        m_table.Refresh();
        LocatePrimaryKeyStr(&m_table, m_klic);
    } catch (const std::exception &e) {
        qCWarning(lcReportData).noquote()
            << "the table's state is not restored:" << m_table.TableName() << e.what();
    }
}

bool ZapisKontrolyZaznamu(TDataSet &table, const QString &tabulkaChyb, const QString &action,
                          const std::function<void(TCheckList &chyby, TCheckList &varovani)> &kontroly,
                          const std::function<TZaznamKontroly(const TDataSet &)> &zaznam) {
    // A text longer than its column is cut to the column's width, so that a long message or an
    // item's designation from series and number is written instead of failing the run.
    TVkladaniDoTabulky vloz(tabulkaChyb);
    const bool cele = ProjdiZdroj(table, action, [&](TDataSet &d) {
        TCheckList chyby, varovani;
        kontroly(chyby, varovani);
        if (chyby.empty() && varovani.empty())
            return;
        // The record's description is asked for only when the checks found something, so records
        // without messages cost no lookup.
        const TZaznamKontroly z = zaznam(d);
        const auto zapis = [&](const TCheckList &zpravy, const QString &typ) {
            // A line begins with its code and a blank.
            for (const TCheckLine &zprava : zpravy) {
                vloz.Set(QStringLiteral("Datum"), z.Datum.toDate());
                for (const auto &[sloupec, text] :
                     {std::pair{"Doklad", &z.Doklad}, std::pair{"DoklRada", &z.DoklRada},
                      std::pair{"DokladS", &z.DokladS}, std::pair{"VarSym", &z.VarSym},
                      std::pair{"FirmaNazev", &z.FirmaNazev}, std::pair{"Text", &z.Text}})
                    vloz.SetZkraceny(QLatin1String(sloupec), *text);
                vloz.Set(QStringLiteral("Castka"), z.Castka);
                vloz.Set(QStringLiteral("TypChyby"), typ);
                // The first five characters, a four-character code and the blank, are cut off:
                // "1234 Chybí datum" is stored as "Chybí datum".
                vloz.SetZkraceny(QStringLiteral("Chyba"), zprava.Text.mid(5));
                vloz.Zapis();
            }
        };
        zapis(chyby, QStringLiteral("Ch"));
        zapis(varovani, QStringLiteral("V"));
    });
    // Reached after a stop too, so the messages found up to then are committed while the return
    // value tells the caller that the pass was incomplete.
    vloz.Zavri();
    return cele;
}
