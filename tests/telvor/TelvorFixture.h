#pragma once
// An installation of the accounting program as the conversion tool finds it: the program file,
// "DATAPRG/Varnel.cfg" naming a shared data root, the register of units there with a local and
// a network unit (and one whose folder name leads out of the data folder), and the address
// books of both units, made through the program's own table definitions.

#include "platform/core/Cp1250.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "system/TableDefinitions.h"
#include "system/TblInfo.h"
#include "telvor/Kordan.h"
#include "tests/support/FileTestFolder.h"

#include <QtCore/QStringList>

#include <initializer_list>
#include <vector>

class TelvorFixture : public FileTestFolder {
protected:
    QString Root() const { return Path(QStringLiteral("inst")) + u'/'; }
    QString Shared() const { return Path(QStringLiteral("shared")) + u'/'; }
    QString NovakFolder() const { return Root() + QStringLiteral("DATA/NOVAK/"); }
    QString DvorakFolder() const { return Shared() + QStringLiteral("DATA/DVORAK/"); }

    void SetUp() override {
        MakeFile(QStringLiteral("inst/VarnelDU.exe"));
        MakeFile(QStringLiteral("inst/DATAPRG/Varnel.cfg"),
                 cp1250::encode(QStringLiteral("[DataConnect]\r\nIdStanice=1\r\nNetFileDir=") + Shared() +
                                QStringLiteral("\r\n")));
        Make(Shared() + QStringLiteral("DataPrg/GDATA/S"), QStringLiteral("GFIRMY.DB"),
             {"Id", "Oznaceni", "Adresar", "SitovaData"},
             {{2, QStringLiteral("Novákovi"), QStringLiteral("NOVAK"), false},
              {3, QStringLiteral("Dvořákovi"), QStringLiteral("DVORAK"), true},
              {4, QStringLiteral("Mimo"), QStringLiteral(".."), false}});
        Make(NovakFolder() + QStringLiteral("LDATA/S"), QStringLiteral("LADRESY.DB"),
             {"Firma", "Nazev", "Prijmeni", "UTO", "Telefon", "Fax", "Mobil", "Email"},
             {{"A1", QStringLiteral("Alfa"), QStringLiteral("Šťastný"), "0466", "123456", "", "0602 111222",
               "a@b.cz"},
              {"A2", "Beta", "", "", "0999123456", "069/6123456", "", ""},
              {"A3", "Gama", "", "0466", "", "", "", "g@b.cz"},
              {"A4", "Delta", "", "0466", "123451,123452,123453", "654321-12", "nemá", ""},
              {"A5", "Epsilon", "", "0466", "654321", "", "", ""}});
        Make(DvorakFolder() + QStringLiteral("LDATA/S"), QStringLiteral("LADRESY.DB"),
             {"Firma", "Nazev", "UTO", "Telefon"}, {{"B1", QStringLiteral("Řezník"), "069", "6123456"}});
    }

    // The area codes of the fixture's numbers.
    static TKordanTable Table() {
        return {
            {"0466", "[1-9]*", "", 0, "466"}, {"069", "[1-9]*", "", 0, "59"}, {"060x", "*", "", -1, "60"}};
    }

    // Makes a table of the program's definition and fills the named fields of its rows.
    static void Make(const QString &folder, const QString &name, std::initializer_list<const char *> fields,
                     std::initializer_list<QVariantList> rows) {
        QDir().mkpath(folder);
        TblInfoOf(*FindTableDefinition(name))->MakeTable(folder, name);
        TTable t;
        t.SetDatabaseName(folder);
        t.SetTableName(name);
        t.Open();
        for (const QVariantList &row : rows) {
            t.Append();
            int i = 0;
            for (const char *field : fields) {
                const QVariant &value = row.at(i++);
                if (value.typeId() != QMetaType::QString || !value.toString().isEmpty())
                    t.FieldByName(QString::fromLatin1(field))->SetAsVariant(value);
            }
            t.Post();
        }
        t.Close();
    }

    // "Firma: field=value; ..." of every address, in key order.
    static QStringList Addresses(const QString &unitFolder, std::initializer_list<const char *> fields) {
        TTable t;
        t.SetDatabaseName(unitFolder + QStringLiteral("LDATA/S"));
        t.SetTableName(QStringLiteral("LADRESY.DB"));
        t.Open();
        QStringList out;
        for (t.First(); !t.Eof(); t.Next()) {
            QStringList values;
            for (const char *field : fields)
                values << QString::fromLatin1(field) + u'=' +
                              t.FieldByName(QString::fromLatin1(field))->AsString();
            out << t.FieldByName(QStringLiteral("Firma"))->AsString() + QStringLiteral(": ") +
                       values.join(u"; ");
        }
        return out;
    }
};
