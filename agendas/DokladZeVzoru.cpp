#include "agendas/DokladZeVzoru.h"

#include "accounting/DmC.h"
#include "accounting/SaveFrame.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/RecordText.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TTable.h"
#include "registers/DmL.h"
#include "system/DataModules.h"
#include "system/DmLsys.h"
#include "system/SystemApp.h"

#include <memory>

namespace {

const QString kUctovano = QStringLiteral("Uctovano");

bool Edituje(const TDataSet *dataSet) {
    return dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert);
}

// The number of an item line ("@2Castka" is item 2's Castka); 0 when the name is none.
int CisloPolozky(const QString &name, QString &pole) {
    qsizetype i = 1;
    while (i < name.size() && name[i].isDigit())
        ++i;
    bool ok = false;
    const int k = name.mid(1, i - 1).toInt(&ok);
    pole = name.mid(i);
    return ok && !pole.isEmpty() ? k : 0;
}

// The fields a template writes: those that can be modified, not named in kept.
std::vector<TField *> PoleVzoru(const TDataSet *dataSet, const QStringList &kept) {
    std::vector<TField *> fields;
    for (TField *field : dataSet->Fields())
        if (field->CanModify() && !kept.contains(field->FieldName(), Qt::CaseInsensitive))
            fields.push_back(field);
    return fields;
}

void Vypln(const std::vector<TField *> &fields, const std::vector<TTemplateLine> &lines) {
    for (TField *field : fields) {
        const TTemplateLine *line = FindTemplateLine(lines, field->FieldName());
        SetTemplateValue(field, line ? line->Value : QString());
    }
}

int NovyKlic(const TTable *table) {
    auto *lsys = qobject_cast<TdmLsys *>(HasSystemApp() ? SystemApp().DataModules().dmLsys() : nullptr);
    if (!lsys)
        throw EDatabaseError(
            QStringLiteral("Generátor klíčů tabulky %1 není k dispozici.").arg(table->TableName()));
    return lsys->KeyGenNext(table->TableName());
}

} // namespace

TProtokolVzoru TDokladZeVzoru::Polozka(const std::vector<TTemplateLine> &lines) {
    TTable *doklady = m_v.Doklady;
    TTable *polozky = m_v.Polozky;
    const QStringList vazba = m_v.VazbaPolozek.split(u';');
    const std::vector<TField *> fields =
        PoleVzoru(polozky, vazba + QStringList{QStringLiteral("Klic"), kUctovano} + m_v.NemeniPolozky);
    CheckTemplateLines(polozky, lines);
    polozky->Append();
    try {
        for (const QString &name : vazba)
            polozky->FieldByName(name)->SetAsVariant(doklady->FieldByName(name)->AsVariant());
        // The module's new item has its fresh key already; without one the generator gives it.
        if (TField *klic = polozky->FieldByName(QStringLiteral("Klic")); klic->IsNull())
            klic->SetAsInteger(NovyKlic(polozky));
        Vypln(fields, lines);
        polozky->Post();
    } catch (...) {
        // A refused item is not left half made.
        if (Edituje(polozky))
            polozky->Cancel();
        throw;
    }
    RefreshBrowsing(polozky);
    TProtokolVzoru p;
    if (TField *doklad = doklady->FindField(QStringLiteral("Doklad")))
        p.Doklad = doklad->AsString();
    p.Polozek = 1;
    return p;
}

TProtokolVzoru TDokladZeVzoru::Doklad(const std::vector<TTemplateLine> &lines) {
    TTable *doklady = m_v.Doklady;
    // Everything is read and checked before the first record is made.
    int recs = 0;
    if (const TTemplateLine *line = FindTemplateLine(lines, QStringLiteral("Recs"))) {
        bool ok = false;
        recs = line->Value.trimmed().toInt(&ok);
        if (!ok || recs < 0)
            throw ETemplateError(QStringLiteral("řádek \"%1\" neudává počet položek").arg(line->Text));
    }
    std::vector<TTemplateLine> hlavicka;
    std::vector<std::vector<TTemplateLine>> radky(static_cast<std::size_t>(recs));
    for (const TTemplateLine &line : lines) {
        if (!line.Name.startsWith(u'@')) {
            hlavicka.push_back(line);
            continue;
        }
        QString pole;
        const int k = CisloPolozky(line.Name, pole);
        if (k < 1 || k > recs)
            throw ETemplateError(
                QStringLiteral("řádek \"%1\" nepatří k žádné z %2 položek vzoru").arg(line.Text).arg(recs));
        radky[std::size_t(k - 1)].push_back({pole, line.Value, line.Text});
    }
    const std::vector<TField *> poleHlavicky = PoleVzoru(doklady, m_v.NemeniHlavicky);
    CheckTemplateLines(doklady, hlavicka);
    // The items go through a table of their own: the module's item rules do not run for them.
    std::unique_ptr<TTable> polozky = CreateTableLike(m_v.Polozky);
    polozky->Open();
    const QStringList vazba = m_v.VazbaPolozek.split(u';');
    const std::vector<TField *> polePolozky =
        PoleVzoru(polozky.get(), vazba + QStringList{QStringLiteral("Klic"), kUctovano});
    for (const auto &radek : radky)
        CheckTemplateLines(polozky.get(), radek);

    TdmC *c = &m_c;
    TdmL *l = dmL();
    TProtokolVzoru p;
    // The window's document and the copied items read anew, with the series that numbered it.
    TUkladaciRamec ramec(*c, {.titulek = m_v.Titulek,
                              .obnovit = {doklady, l ? l->taDoklRady : nullptr, m_v.Polozky},
                              .zrusit = {{polozky.get()}, {doklady}},
                              .poSelhani = TPoSelhani::Vyhodit});
    ramec.Proved([&] {
        doklady->Insert();
        // The module numbers a new document of its agenda's own window; for any other the
        // series gives its next designation here.
        if (TField *doklad = doklady->FindField(QStringLiteral("Doklad"));
            doklad && doklad->AsString().isEmpty() && l) {
            QString oznaceni;
            l->DalsiOznaceniDokladu(m_v.Rada, oznaceni);
            doklad->SetAsString(oznaceni);
        }
        Vypln(poleHlavicky, hlavicka);
        for (const QString &name : m_v.Dnes)
            if (TField *datum = doklady->FindField(name))
                datum->SetAsDateTime(m_v.Datum);
        if (TField *doklad = doklady->FindField(QStringLiteral("Doklad")))
            p.Doklad = doklad->AsString();
        doklady->Post();
        for (const auto &radek : radky) {
            polozky->Append();
            for (const QString &name : vazba)
                polozky->FieldByName(name)->SetAsVariant(doklady->FieldByName(name)->AsVariant());
            polozky->FieldByName(QStringLiteral("Klic"))->SetAsInteger(NovyKlic(polozky.get()));
            Vypln(polePolozky, radek);
            // A copied item is a new one: not posted, paying nothing.
            if (TField *uctovano = polozky->FindField(kUctovano))
                uctovano->SetAsString(QStringLiteral("N"));
            for (const QString &name : m_v.PrazdnePolozky)
                if (TField *f = polozky->FindField(name))
                    f->Clear();
            polozky->Post();
            ++p.Polozek;
        }
        // Written through a cursor of its own: the lists read the items after the commit.
        c->OznamZmenu(polozky.get());
    });
    polozky->Close();
    return p;
}
