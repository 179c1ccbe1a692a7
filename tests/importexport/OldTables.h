#pragma once
// Tables of an older installation for the conversion tests: Paradox tables whose text is in code
// page 852, as the older versions wrote them. The engine creates tables only in 1250, so the
// empty table's header is relabelled before the rows are written through the engine.

#include "platform/db/TTable.h"
#include "platform/paradox/Table.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <initializer_list>

inline void StaraTabulka852(const QString &soubor, const px::TableDef &def,
                            std::initializer_list<QVariantList> radky) {
    px::Table::create(soubor, def).reset();
    QFile file(soubor);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray hlavicka = file.read(0x6C);
    hlavicka[0x6A] = char(852 & 0xFF);
    hlavicka[0x6B] = char(852 >> 8);
    file.seek(0);
    file.write(hlavicka);
    file.close();
    TTable t;
    t.SetDatabaseName(QFileInfo(soubor).absolutePath());
    t.SetTableName(QFileInfo(soubor).fileName());
    t.Open();
    for (const QVariantList &radek : radky) {
        t.Append();
        for (qsizetype i = 0; i < radek.size(); ++i)
            t.Fields()[int(i)]->SetAsVariant(radek[i]);
        t.Post();
    }
    t.Close();
    ASSERT_EQ(px::Table::open(soubor)->codePage().number(), 852);
}
