#include "importexport/CsvImport.h"

#include "accounting/SaveFrame.h"
#include "importexport/CsvSoubor.h"
#include "lib/Cleanup.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/NumberUtils.h"
#include "lib/RecordKeys.h"
#include "lib/StoreEvents.h"
#include "lib/TextUtils.h"
#include "platform/core/Exceptions.h"
#include "platform/db/FieldConvert.h"
#include "platform/db/Operation.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TNumericFields.h"
#include "platform/db/TRowWriter.h"
#include "platform/db/TTable.h"
#include "platform/ui/MessageService.h"

#include <QtCore/QLoggingCategory>

#include <algorithm>
#include <optional>

Q_LOGGING_CATEGORY(lcCsvImport, "varnel.importexport.import")

namespace csv {

namespace {

// Every this many refused lines the user is asked whether to go on.
constexpr int DotazPoChybach = 15;

// How much of a refused line, and of its reason (which may quote a value), the user is shown: a
// line of megabytes would fill the memory and stall the viewer, and a few hundred characters tell
// which line it is.
constexpr qsizetype UkazanyRadek = 300;
constexpr qsizetype UkazanyDuvod = 1000;

// The text cut to `nejvic` characters, the cut marked.
QString Zkracene(QStringView text, qsizetype nejvic) {
    if (text.size() <= nejvic)
        return text.toString();
    return text.first(nejvic).toString() + u'…';
}

// The reason a stopped run gives: a save that stopped silently (an EAbort, an empty message)
// still tells that the record's save was refused.
QString UvedenyDuvod(QString duvod) {
    if (duvod.trimmed().isEmpty())
        return QStringLiteral("Uložení záznamu bylo odmítnuto.");
    return duvod;
}

// Why a record's save that failed ended the whole run, as the user reads it: the table its
// failed stage wrote and the cause (another station's lock names its holder). Nothing for a
// refusal that told the user itself.
QString DuvodZastaveni(const std::exception &e) {
    if (dynamic_cast<const EAbort *>(&e))
        return {};
    const QString duvod = DuvodSelhani(e);
    if (const auto *ulozeni = dynamic_cast<const EChybaUlozeni *>(&e); ulozeni && !ulozeni->Etapa().isEmpty())
        return QStringLiteral("%1: %2").arg(ulozeni->Etapa(), UvedenyDuvod(duvod));
    return duvod;
}

void PridejPole(std::vector<TField *> &seznam, TField *field) {
    if (field && std::find(seznam.begin(), seznam.end(), field) == seznam.end())
        seznam.push_back(field);
}

// A text of digits alone (at least one).
bool JenCislice(QStringView text) {
    return !text.isEmpty() && IsDigitsOnly(text);
}

// Whether a code of digits is the stored one that a spreadsheet wrote without its leading zeros.
bool TenyzKod(QStringView kod, const QString &ulozeny) {
    return ulozeny.size() > kod.size() && ulozeny.endsWith(kod) && JenCislice(ulozeny) &&
           std::all_of(ulozeny.begin(), ulozeny.end() - kod.size(), [](QChar c) { return c == u'0'; });
}

// Whether a field holds the same value as before: no value and an empty one are the same.
bool StejnaHodnota(const QVariant &pred, const QVariant &po) {
    return VarIsNullOrEmpty(pred) ? VarIsNullOrEmpty(po) : pred == po;
}

// The table as the import found it, restored whatever happens.
class TStavTabulky {
public:
    TStavTabulky(TTable *table, bool sMasterem)
        : m_table(table), m_ftable(qobject_cast<TFTable *>(table)), m_master(table->MasterSource()),
          m_index(table->IndexName()), m_filtr(table->Filtered()), m_udalosti(table) {
        if (m_ftable) {
            m_confirmPost = m_ftable->ConfirmUsrPost();
            m_confirmDelete = m_ftable->ConfirmUsrDelete();
            m_ftable->SetConfirmUsrPost(false);
            m_ftable->SetConfirmUsrDelete(false);
        }
        m_udalosti.DetachFields(se::AllFieldEvents);
        // The save's questions stay out: its checks the module's CompleteImportedRecord runs, and
        // what it writes with the row (totals, posting) its PostImportedRecord gives each record.
        m_udalosti.DetachTable(se::BeforeInsert | se::BeforePost | se::OnPostError);
        m_table->DisableControls();
        m_table->SetIndexName(QString());
        m_table->SetFiltered(false);
        if (!sMasterem && m_master)
            m_table->SetMasterSource(nullptr);
    }
    ~TStavTabulky() {
        try {
            if (m_table->State() == dsInsert || m_table->State() == dsEdit)
                m_table->Cancel();
            m_table->SetMasterSource(m_master);
            m_table->SetIndexName(m_index);
            m_table->SetFiltered(m_filtr);
        } catch (const Exception &e) {
            qCWarning(lcCsvImport) << "the table's order, filter or master link was not restored:"
                                   << e.Message();
        }
        m_udalosti.AttachAll();
        if (m_ftable) {
            m_ftable->SetConfirmUsrPost(m_confirmPost);
            m_ftable->SetConfirmUsrDelete(m_confirmDelete);
        }
        // The controls read the current record anew; one they cannot read (another station
        // deleted it meanwhile) is for their next paint to leave empty, not for a destructor to
        // throw.
        RunLogged([this] { m_table->EnableControls(); },
                  QStringLiteral("the table's controls enabled again"));
    }
    TStavTabulky(const TStavTabulky &) = delete;
    TStavTabulky &operator=(const TStavTabulky &) = delete;

private:
    TTable *m_table;
    TFTable *m_ftable;
    TDataSource *m_master;
    QString m_index;
    bool m_filtr;
    bool m_confirmPost = false;
    bool m_confirmDelete = false;
    TStoreEvents m_udalosti;
};

} // namespace

EImportZastaven::EImportZastaven(int radek, QString zaznam, QString duvod)
    : Exception(radek > 0
                    ? QStringLiteral("Řádek %1 souboru nelze uložit: %2").arg(radek).arg(UvedenyDuvod(duvod))
                    : UvedenyDuvod(duvod)),
      m_radek(radek), m_zaznam(Zkracene(zaznam, UkazanyRadek)), m_duvod(UvedenyDuvod(std::move(duvod))) {}

TCsvImport::~TCsvImport() = default;

TCsvImport::TCsvImport(TTable *table) : m_table(table) {
    std::vector<TField *> unikatni;
    std::vector<TField *> vazby;
    GetUniqueIndexFields(table, unikatni);
    GetMasterLinkFields(table, vazby);
    std::vector<TField *> vse;
    for (TField *field : unikatni)
        PridejPole(vse, field);
    for (TField *field : vazby)
        PridejPole(vse, field);
    // The module that owns the table says which fields it numbers; a table of none takes the
    // base rule.
    const TdmAbs zaklad;
    const TdmAbs *modul = DataModuleOf(table);
    for (TField *field : vse) {
        TGenUniqueField entry;
        entry.Field = field;
        m_generator.push_back(entry);
        m_vazba.push_back(std::find(vazby.begin(), vazby.end(), field) != vazby.end());
        m_unikatni.push_back(std::find(unikatni.begin(), unikatni.end(), field) != unikatni.end());
        m_cislovane.push_back((modul ? modul : &zaklad)->NumberedField(table, field));
    }
}

void TCsvImport::SetText(const QString &text) {
    m_text = text;
    SetFormat(m_separator, m_delimiter);
}

void TCsvImport::SetRadky(const QStringList &lines) {
    SetText(lines.join(QStringLiteral("\r\n")));
}

void TCsvImport::SetFormat(QChar separator, QChar delimiter) {
    m_separator = separator;
    m_delimiter = delimiter;
    m_pary.clear();
    m_zaznamy = RozdelZaznamy(m_text, separator, delimiter);
    if (m_zaznamy.empty())
        return;
    for (const QString &titulek : RozdelRadek(m_zaznamy.front(), separator, delimiter)) {
        TImportPair pair;
        pair.Titulek = titulek;
        for (TField *field : m_table->Fields())
            if (field->DisplayLabel() == titulek) {
                pair.Pole = field;
                break;
            }
        pair.Zaskrtnuto = pair.Pole != nullptr;
        m_pary.push_back(pair);
    }
}

void TCsvImport::Prirad(int column, TField *field) {
    m_pary.at(std::size_t(column)).Pole = field;
    Zaskrtni(column, true);
}

void TCsvImport::Zaskrtni(int column, bool on) {
    TImportPair &pair = m_pary.at(std::size_t(column));
    pair.Zaskrtnuto = on;
    if (!on || !pair.Pole)
        return;
    for (std::size_t i = 0; i < m_pary.size(); ++i)
        if (int(i) != column && m_pary[i].Pole == pair.Pole)
            m_pary[i].Zaskrtnuto = false;
}

QStringList TCsvImport::Nahled(int line) const {
    if (line < 1 || line >= int(m_zaznamy.size()))
        return {};
    return RozdelRadek(m_zaznamy[std::size_t(line)], m_separator, m_delimiter);
}

bool TCsvImport::LzeImportovat() const {
    return m_zaznamy.size() > 1 &&
           std::any_of(m_pary.begin(), m_pary.end(), [](const TImportPair &p) { return p.Importovan(); });
}

QString TCsvImport::DvojiPrirazeni() const {
    QStringList popisy;
    std::vector<const TField *> hotova;
    for (std::size_t i = 0; i < m_pary.size(); ++i) {
        const TField *pole = m_pary[i].Pole;
        if (!m_pary[i].Importovan() || std::find(hotova.begin(), hotova.end(), pole) != hotova.end())
            continue;
        hotova.push_back(pole);
        QStringList sloupce;
        for (std::size_t j = i; j < m_pary.size(); ++j)
            if (m_pary[j].Importovan() && m_pary[j].Pole == pole)
                sloupce << QStringLiteral("%1 \"%2\"").arg(j + 1).arg(m_pary[j].Titulek);
        if (sloupce.size() < 2)
            continue;
        const QString posledni = sloupce.takeLast();
        popisy << QStringLiteral("Sloupce souboru %1 a %2 se importují do téhož údaje %3.")
                      .arg(sloupce.join(QStringLiteral(", ")), posledni, pole->DisplayLabel());
    }
    if (popisy.isEmpty())
        return {};
    return popisy.join(u'\n') +
           QStringLiteral("\nKaždý údaj lze importovat jen z jednoho sloupce. Zrušte zaškrtnutí ostatních "
                          "sloupců nebo jim přiřaďte jiný údaj v záložce Údaje.");
}

bool TCsvImport::NeseVazby() const {
    bool vazba = false;
    for (std::size_t i = 0; i < m_generator.size(); ++i)
        if (m_vazba[i]) {
            if (!Importovan(m_generator[i].Field))
                return false;
            vazba = true;
        }
    return vazba;
}

bool TCsvImport::Importovan(const TField *field) const {
    return std::any_of(m_pary.begin(), m_pary.end(),
                       [field](const TImportPair &p) { return p.Importovan() && p.Pole == field; });
}

QStringList TCsvImport::Popisky(const std::vector<int> &entries) const {
    QStringList labels;
    for (int i : entries)
        labels << m_generator[std::size_t(i)].Field->DisplayLabel();
    return labels;
}

bool TCsvImport::Zkontroluj(bool sMasterem, const QString &volba, const QStringList &povinne) {
    if (const QString dvoji = DvojiPrirazeni(); !dvoji.isEmpty()) {
        MessageService::show(dvoji, QString(), mb::OK | mb::ICONERROR);
        return false;
    }
    const bool maMaster = m_table->MasterSource() != nullptr;
    std::vector<int> importovaneVazby;
    std::vector<int> chybejiciVazby;
    for (std::size_t i = 0; i < m_generator.size(); ++i) {
        if (!m_vazba[i])
            continue;
        (Importovan(m_generator[i].Field) ? importovaneVazby : chybejiciVazby).push_back(int(i));
    }
    OznacImportovane(false);
    bool sVazbami = false;
    if (sMasterem && maMaster) {
        if (!importovaneVazby.empty()) {
            const QString text =
                QStringLiteral("Údaje: %1 \nslouží jako vazební údaje k záznamu v nadřízené tabulce.\n"
                               "Jejich hodnoty jsou určeny nadřízeným záznamem a nelze je proto "
                               "importovat.\nÚdaje nebudou importovány (chcete-li tyto údaje importovat "
                               "zaškrtněte volbu\n%2 v záložce Nastavení).\n\nChcete pokračovat?")
                    .arg(Popisky(importovaneVazby).join(u','), volba);
            if (MessageService::show(text, QString(), mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2) != IDYES)
                return false;
            for (int i : importovaneVazby)
                m_generator[std::size_t(i)].Supplied = false;
        }
    } else if (maMaster) {
        if (!chybejiciVazby.empty()) {
            MessageService::show(QStringLiteral("Údaje: %1 \nmusí být importovány z CSV souboru.\n"
                                                "Nastavte import těchto údajů v záložce Údaje.")
                                     .arg(Popisky(chybejiciVazby).join(u',')),
                                 QString(), mb::OK | mb::ICONERROR);
            return false;
        }
        sVazbami = true;
    }
    std::vector<int> generovane;
    for (std::size_t i = 0; i < m_generator.size(); ++i)
        if (m_unikatni[i] && m_cislovane[i] && !m_generator[i].Supplied && (sVazbami || !m_vazba[i]))
            generovane.push_back(int(i));
    if (!generovane.empty()) {
        const QString text =
            QStringLiteral("Údaje: %1 \nmusí v každém záznamu obsahovat jednoznačnou hodnotu,\n"
                           "ale není do nich importována žádná hodnota.\nProgram použije pro tyto "
                           "údaje vlastní vygenerované hodnoty.\n\nChcete pokračovat?")
                .arg(Popisky(generovane).join(u','));
        if (MessageService::show(text, QString(), mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2) != IDYES)
            return false;
    }
    QStringList chybejici;
    for (const QString &name : povinne) {
        TField *field = m_table->FindField(name);
        if (!field || Importovan(field))
            continue;
        const auto it = std::find_if(m_generator.begin(), m_generator.end(),
                                     [field](const TGenUniqueField &g) { return g.Field == field; });
        if (sMasterem && maMaster && it != m_generator.end() &&
            m_vazba[std::size_t(it - m_generator.begin())])
            continue;
        chybejici << field->DisplayLabel();
    }
    if (!chybejici.isEmpty()) {
        MessageService::show(QStringLiteral("Údaje: %1 \nmusí mít definovánu hodnotu z CSV souboru.\n"
                                            "Nastavte import těchto údajů v záložce Údaje.")
                                 .arg(chybejici.join(u',')),
                             QString(), mb::OK | mb::ICONERROR);
        return false;
    }
    // Columns of the generated and link fields follow the decisions taken.
    for (const TGenUniqueField &g : m_generator)
        for (TImportPair &pair : m_pary)
            if (pair.Pole == g.Field && pair.Zaskrtnuto && !g.Supplied)
                pair.Zaskrtnuto = false;
    return true;
}

void TCsvImport::OznacImportovane(bool sMasterem) {
    const bool maMaster = m_table->MasterSource() != nullptr;
    for (std::size_t i = 0; i < m_generator.size(); ++i)
        m_generator[i].Supplied = Importovan(m_generator[i].Field) && !(m_vazba[i] && sMasterem && maMaster);
}

bool TCsvImport::VazbaZMastera(const TField *field) const {
    for (std::size_t i = 0; i < m_generator.size(); ++i)
        if (m_generator[i].Field == field)
            return m_vazba[i] && !m_generator[i].Supplied;
    return false;
}

bool TCsvImport::Napln(TdmAbs &module, const std::vector<QStringView> &values, QString &reason,
                       TRowWriter *radek, bool prvniPolem) {
    // The fields the line sets are noted (over a stored record, those whose values it changes):
    // the module derives from them what typing them derives.
    const bool prepis = !radek && m_table->State() == dsEdit;
    m_zadana.clear();
    m_psc.clear();
    bool prvni = true;
    for (std::size_t i = 0; i < m_pary.size(); ++i) {
        const TImportPair &pair = m_pary[i];
        if (!pair.Importovan() || VazbaZMastera(pair.Pole))
            continue;
        QStringView value = values.at(i);
        // A yes/no or number cell left empty gives no answer: a new record keeps the one its
        // defaults gave it, as a typed one keeps it where the user passes the field over (a text
        // left empty is an empty text, which typing can give too).
        if (!prepis && value.isEmpty() &&
            (pair.Pole->DataType() == ftBoolean || qobject_cast<const TNumericField *>(pair.Pole))) {
            m_zadana.push_back(pair.Pole);
            continue;
        }
        TRowWriter *zapis = prvni && prvniPolem ? nullptr : radek;
        prvni = false;
        const QVariant ulozena = prepis ? pair.Pole->AsVariant() : QVariant();
        // A text of digits alone, which the spreadsheet that saved the file may have shortened: the
        // stored value is no change when the line's equals it once padded to its width, and a new
        // or changed value is the one the module stores (the key's the module gave already), a
        // postcode with the zeros of its record's state.
        QString kod;
        if (pair.Pole->DataType() == ftString && JenCislice(value)) {
            const bool klicove = std::find(m_klic.begin(), m_klic.end(), pair.Pole) != m_klic.end();
            const QString ulozeny = prepis ? ulozena.toString() : QString();
            QString stat;
            if (prepis && TenyzKod(value, ulozeny)) {
                if (!klicove)
                    kod = ulozeny;
            } else if (ulozeny != value) {
                kod = value.toString();
                if (QString chyba = klicove ? QString() : module.ImportedValue(m_table, pair.Pole, kod);
                    !chyba.isEmpty()) {
                    reason = QStringLiteral("- ") + chyba;
                    return false;
                }
                // A key's postcode the module put as a stored row holds it names that row. Without
                // a column of its state, the state is the one the record ends with (a partner's
                // that the partner's rule brings): the postcode is put again when it is known.
                if (TdmAbs::PostcodeField(pair.Pole, &stat) &&
                    !(klicove && i < m_hodnotyKlice.size() && !m_hodnotyKlice[i].isNull())) {
                    const QString zeSouboru = kod;
                    TdmAbs::PostcodeOfState(kod, HodnotaZaznamu(values, stat, radek));
                    if (TField *statu = m_table->FindField(stat); statu && !Importovan(statu))
                        m_psc.push_back({pair.Pole, statu, zeSouboru, kod});
                }
            }
            if (!kod.isNull())
                value = kod;
        }
        try {
            if (pair.Pole->DataType() == ftBoolean && value.isEmpty()) {
                // An empty value is no value: a field exported without one comes back without one.
                if (zapis)
                    zapis->SetNull(pair.Pole);
                else
                    pair.Pole->Clear();
            } else if (pair.Pole->DataType() == ftBoolean) {
                const bool pravda = value.compare(u"PRAVDA", Qt::CaseInsensitive) == 0;
                if (zapis)
                    zapis->SetBoolean(pair.Pole, pravda);
                else
                    pair.Pole->SetAsBoolean(pravda);
            } else if (zapis) {
                zapis->SetText(pair.Pole, value);
            } else if (value.isEmpty()) {
                pair.Pole->Clear();
            } else {
                pair.Pole->SetAsString(value.toString());
            }
        } catch (const Exception &e) {
            // The field's refusal names the value it could not take (a number, a date): the value
            // follows only a refusal that does not (a text too long).
            const QString zprava = e.Message();
            reason = zprava.contains(value.trimmed()) ? QStringLiteral("- chyba: %1").arg(zprava)
                                                      : QStringLiteral("- chyba: %1 %2.").arg(zprava, value);
            return false;
        }
        if (!prepis || !StejnaHodnota(ulozena, pair.Pole->AsVariant()))
            m_zadana.push_back(pair.Pole);
    }
    TRowWriter *zapis = radek;
    for (TField *field : m_logicke)
        if (zapis ? zapis->IsNull(field) : field->IsNull()) {
            if (zapis)
                zapis->SetBoolean(field, false);
            else
                field->SetAsBoolean(false);
        }
    return true;
}

QString TCsvImport::HodnotaZaznamu(const std::vector<QStringView> &values, const QString &name,
                                   const TRowWriter *radek) const {
    for (std::size_t i = 0; i < m_pary.size(); ++i)
        if (m_pary[i].Importovan() && m_pary[i].Pole->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return values.at(i).toString();
    const TField *field = m_table->FindField(name);
    return field && !radek ? field->AsString() : QString();
}

bool TCsvImport::MeniUlozeny(const std::vector<QStringView> &values) const {
    for (std::size_t i = 0; i < m_pary.size(); ++i) {
        const TImportPair &pair = m_pary[i];
        if (!pair.Importovan() || VazbaZMastera(pair.Pole))
            continue;
        const QStringView value = values.at(i);
        const QVariant ulozena = pair.Pole->AsVariant();
        switch (pair.Pole->DataType()) {
        case ftBoolean:
            if (value.isEmpty()
                    ? !VarIsNullOrEmpty(ulozena)
                    : VarIsNullOrEmpty(ulozena) ||
                          ulozena.toBool() != (value.compare(u"PRAVDA", Qt::CaseInsensitive) == 0))
                return true;
            break;
        case ftString:
            if (JenCislice(value) && TenyzKod(value, ulozena.toString()))
                break;
            [[fallthrough]];
        default:
            // Read as the field reads the text: a number with its thousands apart or without its
            // decimals, a date without its zeros are the stored value.
            if (!fieldconv::SameValue(ulozena, value.isEmpty() ? QVariant() : QVariant(value.toString()),
                                      pair.Pole->DataType(), Qt::CaseSensitive))
                return true;
        }
    }
    return false;
}

bool TCsvImport::LzeZapisovatPrimo() const {
    // Only the table classes whose insert and post rules are known: a class of its own may add
    // steps (defaults, checks) that a record written past the dataset would miss.
    if (m_table->metaObject() != &TTable::staticMetaObject) {
        const auto *ftable = qobject_cast<const TFTable *>(m_table);
        if (!ftable || ftable->metaObject() != &TFTable::staticMetaObject ||
            ftable->ExMode().testFlag(emNoInsert) || ftable->OnSysNewRecord || ftable->OnSysBeforePost ||
            ftable->InitNullValues() || ftable->ConfirmUsrPost() || ftable->FlushAfterPost() ||
            ftable->AppendMode())
            return false;
    }
    for (std::size_t i = 0; i < m_generator.size(); ++i)
        if (!m_vazba[i] && m_cislovane[i] && !m_generator[i].Supplied)
            return false;
    return TRowWriter::CanWrite(m_table, PlnenaPole());
}

std::vector<TField *> TCsvImport::PlnenaPole() const {
    std::vector<TField *> pole;
    for (const TImportPair &pair : m_pary)
        if (pair.Importovan() && !VazbaZMastera(pair.Pole))
            pole.push_back(pair.Pole);
    pole.insert(pole.end(), m_logicke.begin(), m_logicke.end());
    return pole;
}

QString TCsvImport::Dopln(TdmAbs &module, bool vsechnyUnikatni) {
    // A new record needs the right a typed insert into the table needs.
    if (m_table->State() == dsInsert)
        if (const QString odmitnuti = module.RightsRefusal(m_table, true); !odmitnuti.isEmpty())
            return QStringLiteral("- ") + odmitnuti;
    Generuj(module, vsechnyUnikatni);
    // A value the module never generates (a document's series) comes from the line or the master
    // record: a line without it has no record to make.
    for (const TGenUniqueField &g : m_generator)
        if (g.Kept && !VazbaZMastera(g.Field) && g.Field->AsString().isEmpty())
            return QStringLiteral("- údaj %1 nemá v souboru hodnotu.").arg(g.Field->DisplayLabel());
    QString chyba = module.CompleteImportedLine(m_table, m_zadana);
    // A postcode of a file without its state's column, as the state the record ends with has it.
    for (const TPscRadku &p : m_psc) {
        QString psc = p.zeSouboru;
        TdmAbs::PostcodeOfState(psc, p.stat->AsString());
        if (p.pole->AsString() == p.doplneny && psc != p.doplneny)
            p.pole->SetAsString(psc);
    }
    // A record outside the processed period, which its typed save refuses.
    if (chyba.isEmpty())
        chyba = module.PeriodRefusal(m_table);
    return chyba.isEmpty() ? QString() : QStringLiteral("- ") + chyba;
}

void TCsvImport::Generuj(TdmAbs &module, bool all) {
    for (std::size_t i = 0; i < m_generator.size(); ++i)
        if (!m_vazba[i] && m_cislovane[i] && !m_generator[i].Kept && (all || !m_generator[i].Supplied))
            m_generator[i].Field->SetAsVariant(module.ImportGeneratedValue(m_table, m_generator[i]));
}

bool TCsvImport::KlicObsazen() {
    if (m_klic.empty() || std::find(m_klic.begin(), m_klic.end(), nullptr) != m_klic.end())
        return false;
    if (!m_ulozene) {
        m_ulozene = CreateTableLike(m_table);
        m_ulozene->Open();
    }
    QVariantList key;
    for (const TField *field : m_klic)
        key << field->AsVariant();
    return m_ulozene->FindKey(key);
}

QVariantList TCsvImport::KlicZeSouboru(const std::vector<QStringView> &values) const {
    QVariantList key;
    for (const TField *field : m_klic) {
        QVariant value;
        for (std::size_t i = 0; i < m_pary.size(); ++i)
            if (field && m_pary[i].Pole == field && !values.at(i).isEmpty())
                value = values.at(i).toString();
        key << value;
    }
    return key;
}

QString TCsvImport::KlicPodleModulu(TdmAbs &module, std::vector<QStringView> &values) {
    if (m_klic.empty() || std::find(m_klic.begin(), m_klic.end(), nullptr) != m_klic.end())
        return {};
    // The values of the line before: none of them is this line's.
    m_hodnotyKlice.assign(m_pary.size(), QString());
    const QVariantList zeSouboru = KlicZeSouboru(values);
    QVariantList key = zeSouboru;
    if (QString chyba = module.ImportedKey(m_table, m_klic, key); !chyba.isEmpty())
        return QStringLiteral("- ") + chyba;
    for (std::size_t k = 0; k < m_klic.size() && k < std::size_t(key.size()); ++k) {
        if (key.at(k) == zeSouboru.at(k))
            continue;
        for (std::size_t i = 0; i < m_pary.size(); ++i)
            if (m_pary[i].Pole == m_klic[k] && !values.at(i).isEmpty()) {
                m_hodnotyKlice[i] = key.at(k).toString();
                values[i] = m_hodnotyKlice[i];
            }
    }
    return {};
}

bool TCsvImport::UlozenPodKlicem(const std::vector<QStringView> &values) {
    const QVariantList key = KlicZeSouboru(values);
    // An empty text of a key the file gives is part of the key (a further account without a
    // specific symbol); a key field the file lacks, or one of another kind without a value,
    // names no stored record.
    for (std::size_t k = 0; k < m_klic.size() && qsizetype(k) < key.size(); ++k)
        if (key[qsizetype(k)].isNull() &&
            (!m_klic[k] || m_klic[k]->DataType() != ftString || !Importovan(m_klic[k])))
            return false;
    if (key.isEmpty())
        return false;
    try {
        return m_table->FindKey(key);
    } catch (const EDatabaseError &e) {
        qCWarning(lcCsvImport) << "the key of a line to overwrite cannot be searched:" << e.Message();
        return false;
    }
}

QString TCsvImport::Kolize(TdmAbs &module, const std::vector<QStringView> &values, TKolize kolize) {
    QString reason;
    switch (kolize) {
    case TKolize::PonechatPuvodni:
        return QStringLiteral("- v tabulce již existuje odpovídající záznam.");
    case TKolize::Prepsat: {
        std::vector<int> importovane;
        for (std::size_t i = 0; i < m_generator.size(); ++i)
            if (m_generator[i].Supplied)
                importovane.push_back(int(i));
        const QString duplicitni = Popisky(importovane).join(u';');
        const QVariantList key = KlicZeSouboru(values);
        bool nalezen = false;
        try {
            nalezen = !m_klic.empty() && m_table->FindKey(key);
        } catch (const EDatabaseError &e) {
            qCWarning(lcCsvImport) << "the key of a colliding line cannot be searched:" << e.Message();
        }
        if (!nalezen)
            return QStringLiteral("- odpovídající záznam nebyl nalezen, hodnoty některých údajů (%1) jsou "
                                  "duplicitní.")
                .arg(duplicitni);
        // The stored record needs the right a typed change of it needs, its own author deciding
        // whether it is the user's.
        if (const QString odmitnuti = module.RightsRefusal(m_table, false); !odmitnuti.isEmpty())
            return QStringLiteral("- ") + odmitnuti;
        // A line that changes no stored value has nothing to save: the record stays as it is, with
        // its author and its time of writing, and is not even edited (typing would not touch it).
        if (!MeniUlozeny(values))
            return {};
        if (const QString odmitnuti = module.ChangeRefusal(m_table); !odmitnuti.isEmpty())
            return QStringLiteral("- ") + odmitnuti;
        module.EditImportedRecord(m_table);
        if (!Napln(module, values, reason)) {
            m_table->Cancel();
            return reason;
        }
        if (m_zadana.empty()) {
            m_table->Cancel();
            return {};
        }
        if (!(reason = Dopln(module, false)).isEmpty()) {
            m_table->Cancel();
            return reason;
        }
        try {
            module.PostImportedRecord(m_table);
            module.NextUniqueValues(m_table, m_generator, false);
        } catch (const EChybaUlozeni &) {
            throw;
        } catch (const EDBEngineError &) {
            m_table->Cancel();
            return QStringLiteral("- odpovídající záznam byl nalezen, ale hodnoty některých údajů (%1) jsou "
                                  "duplicitní.")
                .arg(duplicitni);
        } catch (const EDatabaseError &e) {
            m_table->Cancel();
            return QStringLiteral("- chyba: %1.").arg(e.Message());
        }
        return {};
    }
    case TKolize::VytvoritNovy:
        m_table->Insert();
        if (!Napln(module, values, reason) || !(reason = Dopln(module, true)).isEmpty()) {
            m_table->Cancel();
            return reason;
        }
        // A key that no generated value made new (a code the user gives) makes no second record,
        // as a typed used code makes none: the line names the code.
        if (KlicObsazen()) {
            QStringList klic;
            for (const TField *field : m_klic)
                klic << QStringLiteral("%1 „%2“").arg(field->DisplayLabel(), field->AsString());
            m_table->Cancel();
            return (m_klic.size() == 1
                        ? QStringLiteral(
                              "- hodnota klíčového údaje %1 je již použitá v jiném záznamu, nový záznam "
                              "s ní nelze vytvořit.")
                        : QStringLiteral(
                              "- hodnoty klíčových údajů %1 jsou již použité v jiném záznamu, nový "
                              "záznam s nimi nelze vytvořit."))
                .arg(klic.join(QStringLiteral(", ")));
        }
        try {
            module.PostImportedRecord(m_table);
            module.NextUniqueValues(m_table, m_generator, true);
        } catch (const EChybaUlozeni &) {
            throw;
        } catch (const EDatabaseError &e) {
            m_table->Cancel();
            return QStringLiteral("- chyba: %1.").arg(e.Message());
        }
        return {};
    }
    return reason;
}

TVysledekImportu TCsvImport::Importuj(TdmAbs &module, int pocet, TKolize kolize, bool sMasterem,
                                      TPrubehCsv *prubeh) {
    TVysledekImportu vysledek;
    // The run reads the registers as they are stored when it starts.
    BeginOperation();
    pocet = std::min(pocet, PocetDatovychRadku());
    // Two columns of one field: which of them a record would take is no one's choice.
    if (const QString dvoji = DvojiPrirazeni(); !dvoji.isEmpty())
        throw Exception(dvoji);
    OznacImportovane(sMasterem);
    TStavTabulky stav(m_table, sMasterem);
    GetPrimaryKeyFields(m_table, m_klic);
    m_ulozene.reset();
    module.ZapomenKodyZeSouboru();
    // The module's saves know which fields each line set.
    module.ZadanaImportu(&m_zadana);
    const TScopeCleanup bezZadanych([&module] { module.ZadanaImportu(nullptr); });
    // One transaction over every database the records' saves write: a refused import leaves each
    // of them as it was.
    std::unique_ptr<TImportTransaction> transakce = module.StartImportTransaction(m_table);
    bool ptatSe = true;
    try {
        // The records are not read back after each insert; a handler that would read the one
        // just posted keeps the usual post.
        std::optional<TTable::TBulkInsert> hromadne;
        if (!m_table->AfterPost)
            hromadne.emplace(m_table);
        module.GenUniqueValues(m_table, m_generator);
        m_logicke.clear();
        for (TField *field : m_table->Fields())
            if (field->DataType() == ftBoolean && field->FieldKind() == fkData &&
                (!Importovan(field) || VazbaZMastera(field)))
                m_logicke.push_back(field);
        // New records written straight into the table while the run's conditions hold (the user
        // may insert into it); a line that collides goes on through the dataset as before.
        std::optional<TRowWriter> zapis;
        if (hromadne && module.ImportRequiredFields(m_table).isEmpty() && LzeZapisovatPrimo() &&
            module.RightsRefusal(m_table, true).isEmpty())
            zapis.emplace(m_table);
        // Else the dataset inserts and posts each record with all its rules, and the values are
        // stored into its record past the fields where they allow it.
        std::optional<TRowWriter> vypln;
        if (!zapis && TRowWriter::CanFill(m_table, PlnenaPole()))
            vypln.emplace(m_table);
        std::vector<QStringView> values;
        QString hodnoty;
        for (int line = 1; line <= pocet && !vysledek.Preruseno; ++line) {
            const QStringView radek = m_zaznamy[std::size_t(line)];
            RozdelRadek(radek, m_separator, m_delimiter, values, hodnoty);
            QString reason;
            // What an earlier save noted outside this run is not this line's.
            module.TakeImportAnswers();
            if (values.size() < m_pary.size()) {
                reason = QStringLiteral("- řádek má %1 hodnot, záhlaví souboru má %2 sloupců.")
                             .arg(values.size())
                             .arg(m_pary.size());
            } else if (!(reason = KlicPodleModulu(module, values)).isEmpty()) {
                // The line names no one stored record surely: nothing of it is written.
            } else if (zapis) {
                zapis->Begin();
                if (Napln(module, values, reason, &*zapis)) {
                    try {
                        zapis->Post();
                        module.NextUniqueValues(m_table, m_generator, false);
                        ++vysledek.Importovano;
                    } catch (const EChybaUlozeni &) {
                        throw;
                    } catch (const EDBEngineError &) {
                        reason = Kolize(module, values, kolize);
                        if (reason.isEmpty())
                            ++vysledek.Importovano;
                    } catch (const EDatabaseError &e) {
                        reason = QStringLiteral("- chyba: %1.").arg(e.Message());
                    }
                }
            } else if (kolize == TKolize::Prepsat && UlozenPodKlicem(values)) {
                // A line that overwrites starts from the stored record: it is never completed as a
                // new record from its columns alone.
                try {
                    reason = Kolize(module, values, kolize);
                } catch (const std::exception &e) {
                    throw EImportZastaven(line, radek.toString(), DuvodZastaveni(e));
                }
                if (reason.isEmpty())
                    ++vysledek.Importovano;
            } else {
                try {
                    m_table->Insert();
                    if (vypln)
                        vypln->BeginInsert();
                    if (!Napln(module, values, reason, vypln ? &*vypln : nullptr, true) ||
                        !(reason = Dopln(module, false)).isEmpty()) {
                        m_table->Cancel();
                    } else {
                        bool kolizni = KlicObsazen();
                        if (!kolizni) {
                            try {
                                module.PostImportedRecord(m_table);
                                module.NextUniqueValues(m_table, m_generator, false);
                                ++vysledek.Importovano;
                            } catch (const EChybaUlozeni &) {
                                // The save wrote part of its related tables: only the whole
                                // import's rollback takes that back.
                                throw;
                            } catch (const EDBEngineError &) {
                                kolizni = true;
                            } catch (const EDatabaseError &e) {
                                m_table->Cancel();
                                reason = QStringLiteral("- chyba: %1.").arg(e.Message());
                            }
                        }
                        if (kolizni) {
                            m_table->Cancel();
                            // What the cancelled record's completion noted is not the line's.
                            module.TakeImportAnswers();
                            reason = Kolize(module, values, kolize);
                            if (reason.isEmpty())
                                ++vysledek.Importovano;
                        }
                    }
                } catch (const std::exception &e) {
                    throw EImportZastaven(line, radek.toString(), DuvodZastaveni(e));
                }
            }
            // The questions the line's save answered by itself are listed with the line; a refused
            // line's save wrote nothing they would concern.
            if (const QStringList odpovedi = module.TakeImportAnswers();
                reason.isEmpty() && !odpovedi.isEmpty())
                vysledek.Chyby
                    << QStringLiteral("Řádek byl importován \"%1\"").arg(Zkracene(radek, UkazanyRadek))
                    << odpovedi;
            if (!reason.isEmpty())
                Odmitni(vysledek, radek, reason, ptatSe);
            if (prubeh && !vysledek.Preruseno && !prubeh->Krok())
                vysledek.Preruseno = true;
        }
        m_ulozene.reset();
        try {
            transakce->Commit();
        } catch (const std::exception &e) {
            // What the saves gathered for the whole run (the series' totals) is written here.
            throw EImportZastaven(0, QString(), DuvodZastaveni(e));
        }
    } catch (...) {
        m_ulozene.reset();
        // The record's cancel may itself fail (a statement's sums written again): what ended the
        // run is what the user is told.
        if (m_table->State() == dsInsert || m_table->State() == dsEdit)
            RunLogged([this] { m_table->Cancel(); },
                      QStringLiteral("cancel of a record after a refused import"));
        transakce.reset();
        // The rollback takes away the records the run inserted, the last of which the table was
        // put on: it stands on a stored record again before its controls read it.
        RunLogged([this] { m_table->CatchUp(); },
                  QStringLiteral("the table read again after a refused import"));
        throw;
    }
    return vysledek;
}

void TCsvImport::Odmitni(TVysledekImportu &vysledek, QStringView radek, const QString &reason, bool &ptatSe) {
    vysledek.Chyby << QStringLiteral("Řádek nebyl importován \"%1\"").arg(Zkracene(radek, UkazanyRadek))
                   << Zkracene(reason, UkazanyDuvod);
    ++vysledek.PocetChyb;
    if (!ptatSe || vysledek.PocetChyb % DotazPoChybach != 0)
        return;
    const int answer = MessageService::show(
        QStringLiteral("Počet chyb při importu již dosáhl %1\nChcete import přerušit?\n\n"
                       "Ano - import bude ukončen\nNe - import bude pokračovat\n"
                       "Storno - import bude pokračovat bez dotazu")
            .arg(vysledek.PocetChyb),
        QString(), mb::YESNOCANCEL | mb::ICONQUESTION);
    if (answer == IDYES)
        vysledek.Preruseno = true;
    else if (answer == IDCANCEL)
        ptatSe = false;
}

} // namespace csv
