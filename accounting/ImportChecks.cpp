// Records of module C's tables written by an import of separated values: the rate a line left
// out, completed as typing a new record gives it; a stored record a line overwrote, completed from
// what the line changed in it as typing that change does; and the record checks of the table's
// typed save, run on the record the line filled, so that a file puts into the books only what a
// typed save accepts.

#include "accounting/BankTable.h"
#include "accounting/BankValues.h"
#include "accounting/CashRecordValues.h"
#include "accounting/DmC.h"
#include "accounting/ItemDocument.h"
#include "accounting/PZTable.h"
#include "accounting/UzavOpTable.h"
#include "lib/Cleanup.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/NumberUtils.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/MessageService.h"
#include "registers/CalcFieldHelpers.h"
#include "registers/DmL.h"
#include "registers/RegisterChecks.h"
#include "system/DataModules.h"
#include "system/DmLsys.h"
#include "system/FolderLayout.h"
#include "system/SystemApp.h"

#include <QtCore/QScopedValueRollback>

QString TdmC::DoplnKurzImportu(TTable *table) {
    QString mena;
    double kurz = 0;
    if (table == taBanka || table == taPZ) {
        for (const char *name : {"Kurz", "KurzMn"}) {
            TField *field = Pole(table, name);
            // A stored record keeps the rate it holds, or the none its line gave it, as typing
            // leaves it.
            if ((!field->IsNull() && field->AsFloat() != 0) || table->State() == dsEdit)
                continue;
            QVariant value;
            if (table == taBanka)
                VychoziHodnotaBanky(field, value);
            else
                PZ(taPZ).PZFieldDefault(field, value);
            if (value.isValid() && !value.isNull())
                field->SetAsVariant(value);
        }
        mena =
            table == taPZ ? Pole(table, "Mena")->AsString() : MenaRady(Pole(table, "DoklRada")->AsString());
        kurz = Pole(table, "Kurz")->AsFloat();
    } else if (table == taBankaP) {
        mena = MenaRady(Pole(table, "DoklRada")->AsString());
        kurz = HodnotaHlavickyBanky(*this, "Kurz").toDouble();
    } else if (table == taPokladna) {
        mena = MenaRady(Pole(table, "DoklRada")->AsString());
        kurz = Pole(table, "Kurz")->AsFloat();
    } else {
        return {};
    }
    if (mena.isEmpty() || mena == DomaciMena())
        return {};
    TdmL *l = dmL();
    if (l && !ExistujeZaznam(l->taMeny, QStringLiteral("Mena"), mena))
        return QStringLiteral("Měna %1 chybí v seznamu měn, částku nelze přepočítat na domácí měnu. Opravte "
                              "označení měny nebo měnu doplňte do seznamu měn.")
            .arg(mena);
    // A stored record whose rate its line emptied is saved as typing the rate away saves it.
    if (kurz == 0 && (table == taBankaP || table->State() != dsEdit))
        return table == taBankaP
                   ? QStringLiteral("Výpis položky nemá kurz měny %1, částku nelze přepočítat na domácí "
                                    "měnu. Zadejte kurz výpisu.")
                         .arg(mena)
                   : QStringLiteral("Kurz měny %1 není zadán v souboru ani v seznamu měn, částku nelze "
                                    "přepočítat na domácí měnu. Zadejte kurz.")
                         .arg(mena);
    return {};
}

QString TdmC::RadaDokladuImportu(TTable *table) {
    const char *agenda = nullptr;
    if (table == taPokladna)
        agenda = "P";
    else if (table == taBanka)
        agenda = "B";
    else if (table == taIntDokl)
        agenda = "ID";
    else if (table == taPrevPrik)
        agenda = "PP";
    else if (table == taPZ)
        agenda = "PZ";
    else if (table == taUzavOp)
        agenda = "UO";
    TdmL *l = dmL();
    const char *rada = PoleRadyACisla(table).first;
    if (!agenda || !l || !rada || Pole(table, rada)->AsString().isEmpty())
        return {};
    // A typed document's series is the one the window shows; a line names its own, which the
    // save of a document of the agenda takes only from the unit's list and of that agenda.
    return l->ChybaRadyAgendy(Pole(table, rada)->AsString(), QLatin1String(agenda));
}

QString TdmC::DoplnPolozkuImportu(TTable *table) {
    TFTable *doklady = nullptr;
    QString agenda;
    if (table == taBankaP) {
        doklady = taBanka;
        agenda = QStringLiteral("B");
    } else if (table == taPokladnaSD) {
        doklady = taPokladna;
        agenda = QStringLiteral("P");
    } else if (table == taPrevPrikP) {
        doklady = taPrevPrik;
        agenda = QStringLiteral("PP");
    } else {
        return {};
    }
    // Typing puts an item under the document the window shows; a line names its own, which must be
    // a stored document of one of the agenda's series. An item without it would be counted into
    // nothing and shown by no window.
    const QString rada = Pole(table, "DoklRada")->AsString();
    const QString cislo = Pole(table, "DoklCislo")->AsString();
    if (TdmL *l = dmL())
        if (QString chyba = l->ChybaRadyAgendy(rada, agenda); !chyba.isEmpty())
            return chyba;
    const QVariantList ulozeny =
        LookupEx(doklady, QStringLiteral("DoklRada;DoklCislo"), QVariantList{rada, cislo},
                 QStringLiteral("DoklRada;UID"), QVariant(), true, true)
            .toList();
    if (ulozeny.isEmpty() || ulozeny.front().isNull())
        return QStringLiteral(
                   "Doklad %1 není uložen, importujte nejprve doklady a teprve potom jejich položky.")
            .arg(SlozOznaceni(rada, cislo));
    // A cash or bank item is written under its document's lock, which a typed item takes by the
    // document's edit: the user needs the right to change that document too (an order's lock
    // for its items is no edit of the order).
    if (table != taPrevPrikP)
        if (QString odmitnuti = EditRightsRefusal(doklady, ulozeny.value(1)); !odmitnuti.isEmpty())
            return odmitnuti;
    // A typed item is refused while its document lies outside the processed period.
    {
        const TDokladPolozky doklad(doklady, table);
        if (doklad.NaDokladu() && !doklady->DoIsInDTInterval())
            return table->State() == dsEdit
                       ? QStringLiteral("Záznam nelze změnit, protože doklad není ve zpracovávaném období")
                       : QStringLiteral("Záznam nelze pořídit, protože doklad není ve zpracovávaném období");
    }
    // A line without the item's key (a row a user added in a spreadsheet) is a new item: it takes
    // a key from the unit's generator, as a typed new item does.
    TField *klic = Pole(table, "Klic");
    if (!klic->IsNull())
        return {};
    auto *lsys = qobject_cast<TdmLsys *>(HasSystemApp() ? SystemApp().DataModules().dmLsys() : nullptr);
    if (!lsys)
        return QStringLiteral("údaj %1 nemá v souboru hodnotu.").arg(klic->DisplayLabel());
    klic->SetAsInteger(lsys->KeyGenNext(table->TableName()));
    return {};
}

QString TdmC::KontrolaImportovaneho(TTable *table) {
    TCheckList chyby, varovani;
    const auto vObdobi = [table] {
        auto *ftable = qobject_cast<TFTable *>(table);
        return !ftable || ftable->DoIsInDTInterval();
    };
    // Each table's check as its save runs it: a record of the tracked period, a cash item always,
    // an order's item while its order is in the period. Its errors refuse the line; its warnings
    // let a typed save pass unless the user picks one to correct, and so they let the import pass
    // and are listed with the line.
    TCheckList tipy;
    if (table == taPokladna) {
        if (vObdobi())
            KontrolyPokladny(chyby, varovani, nullptr);
    } else if (table == taPokladnaSD) {
        KontrolyPolozkyPokladny(chyby, varovani, nullptr);
    } else if (table == taBanka) {
        if (vObdobi())
            KontrolyBanky(chyby, varovani, nullptr);
    } else if (table == taBankaP) {
        if (vObdobi())
            KontrolyBankyP(chyby, varovani, nullptr);
    } else if (table == taIntDokl) {
        if (vObdobi())
            KontrolyIntDokl(chyby, varovani, nullptr);
    } else if (table == taPZ) {
        if (vObdobi())
            RunCheckPZ(chyby, varovani, nullptr, tipy);
    } else if (table == taPrevPrik) {
        if (vObdobi())
            RunPrevPrikChecks(chyby, varovani, tipy, nullptr);
    } else if (table == taPrevPrikP) {
        if (taPrevPrik->DoIsInDTInterval())
            RunPrevPrikItemChecks(chyby, varovani, tipy, nullptr);
    } else if (table == taDenik) {
        if (vObdobi()) {
            CheckJournalRow(chyby, nullptr);
            CheckJournalRowWarnings(varovani, nullptr);
        }
    } else if (table == taUzavOp) {
        if (vObdobi()) {
            CheckUzavOp(chyby, nullptr);
            CheckUzavOpWarnings(varovani, nullptr);
        }
    }
    if (!chyby.empty())
        return chyby.front().Text.mid(5);
    // A posted document of a single-entry unit counts into its column of the money journal: one
    // without a column (its kind gave none) cannot be saved.
    if (chyby.empty() && !TdmL::JePodvojne() && TdmL::JeFirmaOtevrena() &&
        (table == taPokladna || table == taBankaP || table == taIntDokl) &&
        table->FindField(QStringLiteral("Sloupec")) && Pole(table, "ZpusobUctovani")->AsString() == u"A") {
        int pocet = 0;
        TdmL::KontrolaVyplneni(Pole(table, "Sloupec"), chyby, pocet);
        // Its VAT counts into the column of its direction, which its posting asks of the unit's
        // list as it writes it.
        if (TdmL *l = dmL(); chyby.empty() && l && IsJednoducheUcetnictvi(TdmL::TypOrganizace()) &&
                             table->FindField(QStringLiteral("TypDokladuS")) && vObdobi()) {
            const QString sloupec = SloupecDPHDeniku(Pole(table, "SmerPlatby")->AsString(),
                                                     Pole(table, "TypDokladuS")->AsString() == u"D");
            if (!ExistujeZaznam(l->taSloupce, QStringLiteral("Sloupec"), sloupec))
                return QStringLiteral("Doklad nelze zaúčtovat, sloupec %1 peněžního deníku (DPH) není v "
                                      "seznamu sloupců peněžního deníku. Doplňte sloupec do seznamu sloupců.")
                    .arg(sloupec);
        }
    }
    if (!chyby.empty())
        return chyby.front().Text.mid(5);
    for (const TCheckLine &radek : varovani)
        UpozorneniImportu(radek.Text.mid(5));
    return {};
}

void TdmC::PodleDruhuImportu(TTable *table, const std::vector<TField *> &dane) {
    PodleZmenenych(dane, {"Druh"}, [&] {
        if (table == taPokladna || table == taBankaP) {
            NastavPodleDruhu(table);
        } else if (table == taIntDokl) {
            NastavPodleDruhu(table, TUctyDleDruhu::Vlastni);
        } else if (table == taPZ) {
            SmerPlatbyZDruhu(table, Pole(table, "Druh")->AsString(), false);
            PZ(taPZ).UctyPodleDruhu();
        }
    });
}

QString TdmC::PravidlaZmenenychPoli(TTable *table, const std::vector<TField *> &zmenena,
                                    const std::vector<TField *> &spravidly) {
    const auto it = m_pravidlaPoli.constFind(table);
    if (it == m_pravidlaPoli.cend() || zmenena.empty())
        return {};
    const std::vector<TFieldNotifyEvent> &pravidla = *it;
    const auto pravidlo = [&](const TField *field) -> const TFieldNotifyEvent * {
        const auto i = std::size_t(field->Index());
        return i < pravidla.size() && pravidla[i] ? &pravidla[i] : nullptr;
    };
    // A designation is the line's key, and a variable symbol offers the paid documents to choose
    // from: the window's help to its user, which a line has no one to answer.
    const auto jenProOkno = [&](const TField *field) {
        const QString name = field->FieldName();
        if (name == u"VarSym")
            return true;
        return table == taPZ ? name == u"DokladS" : name == u"Doklad";
    };
    const auto spustit = [&](const TField *field) {
        return pravidlo(field) && !jenProOkno(field) &&
               std::find(spravidly.begin(), spravidly.end(), field) != spravidly.end();
    };
    if (std::none_of(zmenena.begin(), zmenena.end(), spustit))
        return {};
    std::vector<std::pair<TField *, QVariant>> zeSouboru;
    for (TField *field : zmenena)
        zeSouboru.emplace_back(field, field->Value());
    const auto nastav = [](TField *field, const QVariant &value) {
        if (VarIsNullOrEmpty(value))
            field->Clear();
        else
            field->SetAsVariant(value);
    };
    // The fields' rules on while they run: a rule's change runs the rules of what it changes.
    std::vector<TField *> zapnuta;
    const TScopeCleanup vypnout([&] {
        for (TField *field : zapnuta)
            field->OnChange = nullptr;
    });
    for (TField *field : table->Fields())
        if (!field->OnChange && pravidlo(field)) {
            field->OnChange = *pravidlo(field);
            zapnuta.push_back(field);
        }
    // As a payment from a file: no questions, the paid document's data taken over. A rule's
    // warning goes with the line; its error refuses the line with its text.
    const QScopedValueRollback upozorneni(UpozorneniUhrad, false);
    const QScopedValueRollback dotazy(DotazyPoli, false);
    QString chyba;
    const MessageService::Handler predchozi =
        MessageService::setHandler([this, &chyba](const MessageRequest &zprava) {
            if ((zprava.flags & mb::ICONMASK) == mb::ICONERROR) {
                if (chyba.isEmpty())
                    chyba = zprava.text;
            } else {
                UpozorneniImportu(zprava.text);
            }
            switch (zprava.flags & mb::TYPEMASK) {
            case mb::YESNO:
            case mb::YESNOCANCEL:
                return (zprava.flags & mb::DEFMASK) == mb::DEFBUTTON1 ? IDYES : IDNO;
            case mb::OKCANCEL:
                return (zprava.flags & mb::DEFMASK) == mb::DEFBUTTON1 ? IDOK : IDCANCEL;
            default:
                return IDOK;
            }
        });
    const TScopeCleanup obnovit([&] { MessageService::setHandler(predchozi); });
    const TField *bezi = nullptr;
    std::vector<const TField *> vracena;
    try {
        for (const auto &[field, value] : zeSouboru) {
            if (!spustit(field))
                continue;
            bezi = field;
            // The line's value, which the rule of a field before it may have derived anew.
            if (VarIsNullOrEmpty(value) ? !VarIsNullOrEmpty(field->Value()) : field->Value() != value) {
                const TFieldNotifyEvent zmena = std::exchange(field->OnChange, nullptr);
                nastav(field, value);
                field->OnChange = zmena;
            }
            OdvodZeSouboru(table, {field}, [&] { (*pravidlo(field))(field); });
            if (!chyba.isEmpty())
                break;
            // A rule that puts its own field back keeps it as typing keeps it (a stored planned
            // payment's agenda): the line's value is listed as not taken.
            if (VarIsNullOrEmpty(value) ? !VarIsNullOrEmpty(field->Value()) : field->Value() != value) {
                vracena.push_back(field);
                NeprevzataHodnota(
                    field, value.toString(),
                    QStringLiteral("údaj uloženého záznamu nelze změnit, ponechává svou hodnotu."));
            }
        }
    } catch (const Exception &e) {
        if (chyba.isEmpty())
            chyba = e.Message();
        if (chyba.trimmed().isEmpty() && bezi)
            chyba = QStringLiteral("Hodnotu %1 údaje %2 nelze použít.")
                        .arg(bezi->AsString(), bezi->DisplayLabel());
    }
    for (TField *field : zapnuta)
        field->OnChange = nullptr;
    zapnuta.clear();
    for (const auto &[field, value] : zeSouboru)
        if (std::find(vracena.begin(), vracena.end(), field) == vracena.end())
            nastav(field, value);
    return chyba;
}

QString TdmC::CompleteImportedLine(TTable *table, const std::vector<TField *> &dana) {
    // The paid document's designation, series and number are one value.
    std::vector<TField *> zadana = dana;
    if (QString chyba = JedenUhrazenyDoklad(table, zadana); !chyba.isEmpty())
        return chyba;
    const auto zadano = [&](const char *name) {
        const TField *field = table->FindField(QLatin1String(name));
        return field && std::find(zadana.begin(), zadana.end(), field) != zadana.end();
    };
    const auto prazdne = [table](const char *name) {
        const TField *field = table->FindField(QLatin1String(name));
        return field && field->AsString().isEmpty();
    };
    if (table->State() != dsEdit) {
        // A new payment's paid document, which the line names by its designation alone, is split
        // into its series and number as typing it does, so that the save pays it.
        if ((table == taPokladna || table == taBankaP || table == taPrevPrikP) && zadano("DokladS") &&
            !prazdne("DokladS") && prazdne("DoklSRada") && prazdne("DoklSCislo"))
            if (QString chyba = PravidlaZmenenychPoli(table, zadana, {Pole(table, "DokladS")});
                !chyba.isEmpty())
                return chyba;
        // A new record's partner brings its address (its state, by which its postcode is written)
        // where the file has no column for it, as typing the partner does.
        if (zadano("Firma") && !prazdne("Firma"))
            if (QString chyba = PravidlaZmenenychPoli(table, zadana, {Pole(table, "Firma")});
                !chyba.isEmpty())
                return chyba;
        // A new record's kind brings the accounts the file has no column for; what the line gave
        // and the direction a record has stay.
        if (TdmL::JePodvojne() && table->FindField(QStringLiteral("Druh")) &&
            !Pole(table, "Druh")->AsString().isEmpty() &&
            ((prazdne("UcetMD") && !zadano("UcetMD")) || (prazdne("UcetD") && !zadano("UcetD")))) {
            std::vector<TField *> dane = zadana;
            for (const char *name : {"SmerPlatby", "UcetMD", "UcetD"})
                if (TField *field = table->FindField(QLatin1String(name)); field && !prazdne(name))
                    dane.push_back(field);
            PodleDruhuImportu(table, dane);
        }
        return UhradaImportu(table, CompleteImportedRecord(table), zadano("DokladS"));
    }
    if (QString chyba = PravidlaZmenenychPoli(table, zadana, zadana); !chyba.isEmpty())
        return chyba;
    if (zadano("Druh"))
        PodleDruhuImportu(table, zadana);
    // One amount of the pair changed: the other one is left to the record's completion, which
    // derives it as typing the changed one does (the own amount at the rate; the amount in the
    // currency only in the unit's own currency, where both are one amount).
    if (table == taPokladna || table == taPokladnaSD || table == taBankaP || table == taPZ) {
        const char *vMene = table == taPZ ? "Celkem" : "Castka";
        const char *vlastni = table == taPZ ? "CelkemVlastni" : "CastkaVlastni";
        const QString mena =
            table == taPZ ? Pole(table, "Mena")->AsString() : MenaRady(Pole(table, "DoklRada")->AsString());
        if (zadano(vMene) && !zadano(vlastni))
            Pole(table, vlastni)->Clear();
        else if (zadano(vlastni) && !zadano(vMene) && (mena.isEmpty() || mena == DomaciMena()))
            Pole(table, vMene)->Clear();
    }
    return UhradaImportu(table, CompleteImportedRecord(table), zadano("DokladS"));
}

QString TdmC::UhradaImportu(TTable *table, const QString &chyba, bool novyUhrazeny) {
    // A payment of the plan the line gives it or changes to: what typing that plan warns of.
    if (!chyba.isEmpty() || !novyUhrazeny ||
        (table != taPokladna && table != taBankaP && table != taIntDokl && table != taPrevPrikP))
        return chyba;
    const QString rada = Pole(table, "DoklSRada")->AsString(), cislo = Pole(table, "DoklSCislo")->AsString();
    if (!rada.isEmpty())
        NaPZ(rada, cislo, [this] {
            for (const QString &upozorneni : UpozorneniUhrazovanehoDokladu())
                UpozorneniImportu(upozorneni);
        });
    return {};
}
