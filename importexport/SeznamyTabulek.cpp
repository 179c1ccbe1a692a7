#include "importexport/SeznamyTabulek.h"

#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "platform/db/TField.h"
#include "system/AgendaHelpers.h"

#include <QtCore/QLoggingCategory>

Q_LOGGING_CATEGORY(lcSeznamy, "varnel.importexport.seznamy")

namespace {

TFTable *NajdiTabulku(const QList<TFTable *> &cile, const QString &nazev) {
    for (TFTable *tabulka : cile)
        if (tabulka->TableName().compare(nazev, Qt::CaseInsensitive) == 0)
            return tabulka;
    return nullptr;
}

const QString podslozkaC = QStringLiteral("CDATA/S");

} // namespace

void PrevedSeznam(const TPrevodSeznamu &prevod, const QList<TFTable *> &cile, const QString &podslozka,
                  const QList<TPolozkaSeznamu> &seznam) {
    for (const TPolozkaSeznamu &polozka : seznam) {
        if (prevod.Krok)
            ++*prevod.Krok;
        if (prevod.Kroky)
            prevod.Kroky(prevod.Krok ? *prevod.Krok : 0, prevod.Celkem, polozka.Popis, true);
        TFTable *cil = NajdiTabulku(cile, polozka.Tabulka);
        if (!cil) {
            qCWarning(lcSeznamy) << "no target table" << polozka.Tabulka << "among the module's tables";
            continue;
        }
        const TCopyProgress zaznamy = prevod.Zaznamy
                                          ? TCopyProgress([&prevod](int zaznam, int celkem, const QString &) {
                                                prevod.Zaznamy(zaznam, celkem);
                                            })
                                          : TCopyProgress();
        CopyTableData(prevod.StaraFirma, podslozka, cil, zaznamy, polozka.Mapa);
    }
}

void PrevedUcetniDataV21(const TPrevodSeznamu &prevod, const QList<TFTable *> &cile) {
    const QStringList datum = {QStringLiteral("KdyUcPripad=Datum"), QStringLiteral("KdyVystaveno=Datum")};
    PrevedSeznam(prevod, cile, podslozkaC,
                 {
                     {QStringLiteral("Příkazy k úhradě"), QStringLiteral("CPREPR.DB"), {}},
                     {QStringLiteral("Položky příkazů k úhradě"), QStringLiteral("CPREPRP.DB"), {}},
                     {QStringLiteral("Pokladna"), QStringLiteral("CPOKL.DB"), datum},
                     {QStringLiteral("Bankovní výpisy"), QStringLiteral("CBANKA.DB"), datum},
                     {QStringLiteral("Položky bankovních výpisů"),
                      QStringLiteral("CBANKAP.DB"),
                      {QStringLiteral("KdyUcPripad=DatumSpl")}},
                     {QStringLiteral("Pohledávky a závazky"), QStringLiteral("CPZ.DB"), datum},
                     {QStringLiteral("Deník"), QStringLiteral("CDENIK.DB"), datum},
                 });
    TFTable *banka = NajdiTabulku(cile, QStringLiteral("CBANKA.DB"));
    TFTable *polozky = NajdiTabulku(cile, QStringLiteral("CBANKAP.DB"));
    if (!banka || !polozky)
        return;
    try {
        DoplnDatumPolozekBanky(*banka, *polozky);
    } catch (const std::exception &e) {
        // The items keep the dates they were copied with; the conversion goes on.
        qCWarning(lcSeznamy) << "the dates of the bank items were not completed:" << MessageOf(e);
    }
}

void PrevedUcetniDataV25(const TPrevodSeznamu &prevod, const QList<TFTable *> &cile) {
    PrevedSeznam(prevod, cile, podslozkaC,
                 {
                     {QStringLiteral("Příkazy k úhradě"), QStringLiteral("CPREPR.DB"), {}},
                     {QStringLiteral("Položky příkazů k úhradě"), QStringLiteral("CPREPRP.DB"), {}},
                 });
}

void DoplnDatumPolozekBanky(TFTable &banka, TFTable &polozky) {
    const bool bankaOtevrena = banka.Active();
    const bool polozkyOtevreny = polozky.Active();
    TDataSource *predloha = polozky.MasterSource();
    if (!bankaOtevrena)
        banka.Open();
    if (!polozkyOtevreny)
        polozky.Open();
    polozky.SetMasterSource(nullptr);
    const bool bankaVDavce = banka.OpenForBatch(false);
    const bool polozkyVDavce = polozky.OpenForBatch(false);
    std::exception_ptr chyba;
    try {
        if (!bankaVDavce || !polozkyVDavce)
            throw Exception(QStringLiteral("Tabulku nelze připravit k převodu."));
        TField *datum = polozky.FieldByName(QStringLiteral("KdyUcPripad"));
        TField *rada = polozky.FieldByName(QStringLiteral("DoklRada"));
        TField *cislo = polozky.FieldByName(QStringLiteral("DoklCislo"));
        TField *vystaveno = banka.FieldByName(QStringLiteral("KdyVystaveno"));
        for (polozky.First(); !polozky.Eof(); polozky.Next()) {
            if (!datum->IsNull() && datum->AsFloat() != 0)
                continue;
            if (!banka.Locate(QStringLiteral("DoklRada;DoklCislo"),
                              QVariantList{rada->AsVariant(), cislo->AsVariant()}))
                continue;
            polozky.Edit();
            datum->SetAsVariant(vystaveno->AsVariant());
            polozky.Post();
        }
    } catch (...) {
        if (polozky.State() == dsEdit)
            polozky.Cancel();
        chyba = std::current_exception();
    }
    if (polozkyVDavce)
        polozky.CloseForBatch();
    if (bankaVDavce)
        banka.CloseForBatch();
    polozky.SetMasterSource(predloha);
    if (!polozkyOtevreny)
        polozky.Close();
    if (!bankaOtevrena)
        banka.Close();
    if (chyba)
        std::rethrow_exception(chyba);
}
