#include "tests/support/DbTestSupport.h"

namespace dbtest {

void DbTest::create(const QString &name, std::initializer_list<Col> cols, const QString &primary,
                    std::initializer_list<Ix> indexes) {
    TTable t;
    t.SetDatabaseName(folder());
    t.SetTableName(name);
    for (const Col &c : cols)
        t.FieldDefs()->Add(QString::fromUtf8(c.name), c.type, c.size);
    if (!primary.isEmpty())
        t.IndexDefs()->Add(QString(), primary, ixPrimary);
    for (const Ix &ix : indexes)
        t.IndexDefs()->Add(QString::fromUtf8(ix.name), QString::fromUtf8(ix.fields), ix.options);
    t.CreateTable();
}

TTable *DbTest::table(const QString &name) {
    m_tables.push_back(std::make_unique<TTable>());
    TTable *t = m_tables.back().get();
    t->SetDatabaseName(folder());
    t->SetTableName(name);
    return t;
}

void DbTest::fill(TTable &t, std::initializer_list<QVariantList> rows) {
    for (const QVariantList &row : rows) {
        t.Append();
        for (qsizetype i = 0; i < row.size(); ++i)
            t.Fields()[int(i)]->SetAsVariant(row[i]);
        t.Post();
    }
}

QStringList DbTest::column(TDataSet &ds, const QString &field) {
    QStringList out;
    for (ds.First(); !ds.Eof(); ds.Next())
        out << ds.FieldByName(field)->AsString();
    return out;
}

EventRecorder::EventRecorder(TDataSet &ds) {
    auto rec = [this](const char *name) {
        return [this, name](TDataSet *) { events << QString::fromLatin1(name); };
    };
    ds.BeforeOpen = rec("BeforeOpen");
    ds.AfterOpen = rec("AfterOpen");
    ds.BeforeClose = rec("BeforeClose");
    ds.AfterClose = rec("AfterClose");
    ds.BeforeInsert = rec("BeforeInsert");
    ds.AfterInsert = rec("AfterInsert");
    ds.BeforeEdit = rec("BeforeEdit");
    ds.AfterEdit = rec("AfterEdit");
    ds.BeforePost = rec("BeforePost");
    ds.AfterPost = rec("AfterPost");
    ds.BeforeCancel = rec("BeforeCancel");
    ds.AfterCancel = rec("AfterCancel");
    ds.BeforeDelete = rec("BeforeDelete");
    ds.AfterDelete = rec("AfterDelete");
    ds.BeforeScroll = rec("BeforeScroll");
    ds.AfterScroll = rec("AfterScroll");
    ds.BeforeRefresh = rec("BeforeRefresh");
    ds.AfterRefresh = rec("AfterRefresh");
    ds.OnNewRecord = rec("OnNewRecord");
}

} // namespace dbtest
