#pragma once
// Module K connected to a household unit made of the program's own empty tables, beside module
// L of that unit: the user has every right on the office's entities, the post and delete
// questions are off, message boxes are scripted (m_boxes) and the discrepancy lists recorded.

#include "office/DmK.h"
#include "system/CreateTables.h"
#include "system/UdrzbaItem.h"
#include "tests/registers/DmLFixture.h"

#include "lib/FTable.h"
#include "platform/db/TField.h"

#include <QtCore/QDate>

#include <gtest/gtest.h>

class OfficeTest : public DmLTest {
protected:
    void SetUp() override {
        typ = QStringLiteral("H");
        DmLTest::SetUp();
        if (HasFatalFailure())
            return;
        for (qint32 entita : {6030, 6040, 6110, 6120, 6130})
            for (qint32 right : {12, 13, 14, 15, 16, 17})
                SystemApp().BoUser().SetRight(kFirmaSpolecne, entita, true, right);
        QDir().mkpath(unit + QStringLiteral("/KDATA/S"));
        CreateKSTables(unit + QStringLiteral("/KDATA/S"));
        k = static_cast<TdmK *>(
            SystemApp().DataModules().Install(TDataModuleKind::K, std::make_unique<TdmK>()));
        QString msg;
        ASSERT_TRUE(k->Connect(unit, unit, false, msg)) << msg.toStdString();
        k->NastavPotvrzovani(false, false);
    }
    void RowsK(const char *file, std::initializer_list<const char *> fields,
               std::initializer_list<std::initializer_list<const char *>> rows) {
        Rows(QStringLiteral("/KDATA/S"), QString::fromLatin1(file), fields, rows);
        for (TFTable *t : {k->taAuta, k->taJizdy, k->taSpotreby, k->taTypySP, k->taCesty})
            t->Refresh();
    }
    // The stored rows of a table of the module, fields joined by "|", in key order.
    QStringList Radky(const char *file, std::initializer_list<const char *> fields) {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/KDATA/S"));
        t.SetTableName(QString::fromLatin1(file));
        t.Open();
        QStringList radky;
        for (t.First(); !t.Eof(); t.Next()) {
            QStringList hodnoty;
            for (const char *f : fields)
                hodnoty << t.FieldByName(QLatin1String(f))->AsString();
            radky << hodnoty.join(u'|');
        }
        return radky;
    }
    // One stored row of a table by its first field.
    QString Radek(const char *file, const QString &key, std::initializer_list<const char *> fields) {
        const QStringList all = Radky(file, fields);
        for (const QString &r : all)
            if (r.section(u'|', 0, 0) == key)
                return r;
        return {};
    }
    static TField *F(TDataSet *d, const char *name) { return d->FieldByName(QLatin1String(name)); }
    // The trip table bound to the vehicle, as the logbook window binds it.
    void VyberVozidlo(const QString &vozidlo) {
        k->taJizdy->SetMasterFields(QStringLiteral("Vozidlo"));
        k->taJizdy->SetMasterSource(k->dsAuta);
        ASSERT_TRUE(k->taAuta->Locate(QStringLiteral("Vozidlo"), vozidlo));
    }
    // The tracked period of the unit (empty: always).
    void SledovaneObdobi(const QVariant &od, const QVariant &doo) {
        SetFirma("SledovaneObdobiOd", od);
        SetFirma("SledovaneObdobiDo", doo);
    }

    TdmK *k = nullptr;
};

// A work item that records the sections of a maintenance run: their captions in order and the
// lines the steps reported.
struct RecordingItem : TUdrzbaItem {
    struct Section {
        QString caption;
        QStringList warnings, errors, critical;
    };
    std::vector<Section> sections;
    bool open = false;
    void BeginDataCheck(const QString &title, QStringList *&w, QStringList *&e, QStringList *&c) override {
        EXPECT_FALSE(open) << title.toStdString();
        open = true;
        sections.push_back({title, {}, {}, {}});
        w = &sections.back().warnings;
        e = &sections.back().errors;
        c = &sections.back().critical;
    }
    bool SetProgressTotal(const QString &, const QString &, int) override { return false; }
    bool StepProgress(const QString &, const QString &) override { return false; }
    void EndDataCheck() override { open = false; }
    QStringList Captions() const {
        QStringList out;
        for (const Section &s : sections)
            out << s.caption;
        return out;
    }
    QStringList Critical() const {
        QStringList out;
        for (const Section &s : sections)
            out << s.critical;
        return out;
    }
};
