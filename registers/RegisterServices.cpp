#include "registers/RegisterServices.h"

#include "forms/FormsProviders.h"
#include "lib/DBControls.h"
#include "lib/SqlTexts.h"
#include "lib/WaitCursor.h"
#include "platform/core/Cp1250.h"
#include "platform/db/TTable.h"
#include "platform/sql/TQuery.h"
#include "registers/DocumentNumbers.h"
#include "system/Logging.h"

#include <QtGui/QPalette>
#include <QtWidgets/QApplication>

void PripravDotaz(TQuery &query, const TTable *table, const QString &text, const QVariantList &hodnoty) {
    query.SetDatabaseName(table ? table->DatabaseName() : QString());
    query.SQL().SetText(text);
    for (qsizetype i = 0; i < hodnoty.size() && i < query.ParamCount(); ++i)
        query.Params()[int(i)].SetValue(hodnoty[i]);
}

namespace {

const char16_t *const kPojistovny[] = {
    u"111 Všeobecná zdravotní pojišťovna České republiky, Praha",
    u"201 Vojenská zdravotní pojišťovna České republiky, Praha",
    u"205 Hutnická zaměstnanecká pojišťovna, Ostrava",
    u"207 Oborová zdravotnická pojišťovna zaměstnanců bank a pojišťoven, Praha",
    u"209 Zaměstnanecká pojišťovna ŠKODA, Mladá Boleslav",
    u"211 Zdravotní pojišťovna Ministerstva vnitra ČR, Praha",
    u"212 Stavební zdravotní pojišťovna, Praha",
    u"213 Revírní bratrská pokladna, Ostrava",
    u"214 Regionální zdravotní pojišťovna REZAPO, Brno",
    u"217 Zdravotní pojišťovna METAL-ALIANCE, Praha",
    u"221 Mendlova zdravotní pojišťovna, Jihlava",
    u"222 Česká národní zdravotní pojišťovna, Praha",
};

} // namespace

QString NazevZpusobuUctovani(const QString &kod) {
    if (kod == u"A")
        return QStringLiteral("Automaticky");
    if (kod == u"N")
        return QStringLiteral("Neúčtovat");
    if (kod == u"P")
        return QStringLiteral("Později");
    if (kod == u"?")
        return QStringLiteral("Nevím");
    return {};
}

QString CisloSplatkyText(int cislo) {
    return cislo == 1 ? QString() : u'/' + QString::number(cislo);
}

bool JeLiche(const QString &text) {
    if (text.isEmpty())
        return false;
    const char16_t last = text.back().unicode();
    const int code = cp1250::fromUnicode(last);
    return ((code >= 0 ? code : last) & 1) != 0;
}

bool KontrolaICO(const QString &ico) {
    const QString text = ico.rightJustified(8, u'0');
    if (text.size() != 8 || !JenCislice(text))
        return false;
    int sum = 0;
    for (int i = 0; i < 7; ++i)
        sum += (text[i].unicode() - u'0') * (8 - i);
    return (11 - sum % 11) % 10 == text[7].unicode() - u'0';
}

bool VyberZdravotniPojistovnu(QString &kod, QString &nazev) {
    QStringList lines;
    int index = 0;
    for (const char16_t *line : kPojistovny) {
        lines << QString::fromUtf16(line);
        if (!kod.isEmpty() && lines.last().startsWith(kod + u' ') && index == 0)
            index = int(lines.size()) - 1;
    }
    const int chosen =
        FormsProviders().Dialogs().ShowMsgListChoice(QStringLiteral("Vyberte zdravotní pojišťovnu"), lines, index);
    if (chosen < 0 || chosen >= lines.size())
        return false;
    const QString &line = lines[chosen];
    const qsizetype blank = line.indexOf(u' ');
    kod = line.left(blank);
    nazev = line.mid(blank + 1);
    return true;
}

void NastavEditovatelnost(TFDBEdit *edit, bool editable) {
    if (!edit || edit->hasFocus())
        return;
    edit->SetReadOnly(!editable);
    edit->setFocusPolicy(editable ? Qt::StrongFocus : Qt::ClickFocus);
    // The class's own palette: the edit's palette already carries the colour set last time.
    const QPalette palette = QApplication::palette(edit);
    edit->SetBaseColor(palette.color(editable ? QPalette::Base : QPalette::Button));
}

void NastavEditovatelnostPole(TFDBEdit *edit, bool jenProCteni) {
    NastavEditovatelnost(edit, !jenProCteni);
}

bool HlavniUcetVeSlozce(const QString &slozka, TBankovniUcet &ucet) {
    ucet = {};
    try {
        TTable table;
        table.SetTableName(QStringLiteral("LFIRMAUC.DB"));
        TQuery query;
        PripravDotaz(query, nullptr,
                     QStringLiteral("SELECT BaUcet, KodBanky, SpecSym, NazevUctu, Misto, DoklRada FROM %1 "
                                    "WHERE Hlavni = :Hlavni")
                         .arg(SQLTableNameInDir(slozka, &table)),
                     {true});
        query.Open();
        if (query.IsEmpty())
            return false;
        QString *values[] = {&ucet.BaUcet,    &ucet.KodBanky, &ucet.SpecSym,
                             &ucet.NazevUctu, &ucet.Misto,    &ucet.DoklRada};
        for (int i = 0; i < 6; ++i)
            *values[i] = query.Fields()[i]->AsString();
        return query.RecordCount() == 1;
    } catch (const std::exception &e) {
        qCWarning(lcSystem).noquote() << "main bank account in" << slozka << ":" << e.what();
        return false;
    }
}

void HromadnaZmena(const TTable *table, const QString &prirazeni, const QString &podminka,
                   const QVariantList &hodnoty) {
    const WaitCursor wait;
    TQuery query;
    PripravDotaz(query, table,
                 QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(SQLTableName(table), prirazeni, podminka),
                 hodnoty);
    query.ExecSQL();
}

void HromadnaZmenaHodnoty(const TTable *table, const QString &pole, const QVariant &hodnota,
                          const QString &polePodminky, const QVariant &hodnotaPodminky) {
    HromadnaZmena(table, pole + QStringLiteral("=:Hodnota"), polePodminky + QStringLiteral("=:Podminka"),
                  {hodnota, hodnotaPodminky});
}

int PocetZaznamuSQL(const TTable *table, const QString &podminka, const QVariantList &hodnoty) {
    const WaitCursor wait;
    try {
        TQuery query;
        PripravDotaz(query, table,
                     QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(SQLTableName(table), podminka),
                     hodnoty);
        query.Open();
        return query.Fields()[0]->AsInteger();
    } catch (const std::exception &e) {
        qCWarning(lcSystem).noquote()
            << "count of" << table->TableName() << "where" << podminka << ":" << e.what();
        return -1;
    }
}

QString MaxHodnotaPredDatem(const TTable *table, const QString &pole, const QString &poleRady,
                            const QString &rada, const QString &poleData, TDateTime datum) {
    TQuery query;
    PripravDotaz(query, table,
                 QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :Rada AND %4 < :Datum")
                     .arg(pole, SQLTableName(table), poleRady, poleData),
                 {rada, datum.toDate()});
    query.Open();
    QString max;
    for (query.First(); !query.Eof(); query.Next()) {
        const QString value = query.Fields()[0]->AsString();
        if (max.isEmpty() || PorovnejCislaDokladu(value, max) > 0)
            max = value;
    }
    return max;
}
