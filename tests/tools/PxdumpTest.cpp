// pxdump run as a program on a table the engine wrote: its structure, indexes and rows come out
// in UTF-8, in the order of the index asked for; what it cannot read ends with an error status.

#include "platform/paradox/Table.h"
#include "tests/support/FileTestFolder.h"

#include <QtCore/QDate>
#include <QtCore/QProcess>

namespace {

struct PxdumpRun {
    int status = -1;
    QString out, err;
};

PxdumpRun pxdump(const QStringList &args) {
    QProcess p;
    p.start(QStringLiteral(PXDUMP), args);
    PxdumpRun r;
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.status = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

class PxdumpTest : public FileTestFolder {
protected:
    void SetUp() override {
        px::TableDef def;
        def.fields = {{QStringLiteral("Cislo"), px::FieldType::Long},
                      {QStringLiteral("Nazev"), px::FieldType::Alpha, 20},
                      {QStringLiteral("Datum"), px::FieldType::Date}};
        def.keyFieldCount = 1;
        px::IndexDef byName;
        byName.name = QStringLiteral("ixNazev");
        byName.fields = {1};
        def.secondary.push_back(byName);
        auto table = px::Table::create(Path(QStringLiteral("Ucty.DB")), def);
        const struct {
            int number;
            const char *name;
            QDate date;
        } rows[] = {{1, "Žluťoučký kůň", QDate(2026, 1, 31)}, {2, "Účet", {}}};
        for (const auto &row : rows) {
            px::Record r = table->newRecord();
            r.setValue(0, row.number);
            r.setValue(1, QString::fromUtf8(row.name));
            if (row.date.isValid())
                r.setValue(2, row.date);
            table->insert(r);
        }
    }
};

TEST_F(PxdumpTest, PrintsStructureIndexesAndRows) {
    const PxdumpRun r = pxdump({Path(QStringLiteral("Ucty.DB"))});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line :
         {QStringLiteral("Záznamů\t2"), QStringLiteral("Pole 1\tCislo\tI"), QStringLiteral("Pole 2\tNazev\tA20"),
          QStringLiteral("Pole 3\tDatum\tD"), QStringLiteral("Index\tixNazev\tNazev\t")})
        EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n" << r.out.toStdString();
    // The rows follow the heading of the field names, in the order of the primary key.
    const qsizetype head = lines.indexOf(QStringLiteral("Cislo\tNazev\tDatum"));
    ASSERT_GE(head, 0) << r.out.toStdString();
    EXPECT_EQ(lines.mid(head + 1),
              QStringList({QStringLiteral("1\tŽluťoučký kůň\t31.01.2026"), QStringLiteral("2\tÚčet\t")}));
}

TEST_F(PxdumpTest, RowsOfTheIndexAskedForUpToTheLimit) {
    const QString table = Path(QStringLiteral("Ucty.DB"));
    const struct {
        QStringList args;
        QStringList rows;
    } cases[] = {
        {{QStringLiteral("--rows"), QStringLiteral("--index"), QStringLiteral("ixNazev"), table},
         {QStringLiteral("Cislo\tNazev\tDatum"), QStringLiteral("2\tÚčet\t"),
          QStringLiteral("1\tŽluťoučký kůň\t31.01.2026")}},
        {{QStringLiteral("--rows"), QStringLiteral("--limit"), QStringLiteral("1"), table},
         {QStringLiteral("Cislo\tNazev\tDatum"), QStringLiteral("1\tŽluťoučký kůň\t31.01.2026")}},
    };
    for (const auto &c : cases) {
        const PxdumpRun r = pxdump(c.args);
        EXPECT_EQ(r.status, 0) << c.args.join(u' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_EQ(r.out.split(u'\n', Qt::SkipEmptyParts), c.rows) << c.args.join(u' ').toStdString();
    }
}

TEST_F(PxdumpTest, WhatItCannotReadEndsWithAnErrorStatus) {
    MakeFile(QStringLiteral("Vadna.DB"), QByteArray("tohle není tabulka"));
    const struct {
        QStringList args;
        int status;
    } cases[] = {
        {{Path(QStringLiteral("Vadna.DB"))}, 1},
        {{Path(QStringLiteral("Chybi.DB"))}, 1},
        {{}, 2},
        {{QStringLiteral("--neznama"), Path(QStringLiteral("Ucty.DB"))}, 2},
    };
    for (const auto &c : cases) {
        const PxdumpRun r = pxdump(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_FALSE(r.err.isEmpty()) << c.args.join(u' ').toStdString();
    }
}
