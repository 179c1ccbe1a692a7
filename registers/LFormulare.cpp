/*
 * Opens, finds and restores register windows by their class names. The openers all go through
 * ZobrazFormular, which looks among the open forms first and turns to the forms host only when
 * there is none. Two tables pair class names with openers: one serves the finder, the other fixes
 * the order of the restore at start-up. Because an opener answers only whether the window was
 * already there, callers that need the window itself look it up again with OtevrenyFormular.
 * OtevriDokladVAgende works on agenda windows instead and searches their data sets for a document.
 */
#include "registers/LFormulare.h"

#include "forms/FormAbsDbNvg.h"
#include "forms/FormsHost.h"
#include "forms/GlobalRegisters.h"
#include "forms/StartUpForms.h"
#include "forms/StatusPanels.h"
#include "lib/WaitCursor.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "registers/AgendaServices.h"
#include "system/Logging.h"
#include "system/WindowNames.h"

#include <QtWidgets/QTreeWidget>

#include <optional>

namespace {

// The finder's order.
const TFormularModulu kLFormulare[] = {
    {kOknoLAdresy, ZobrazLAdresy},     {kOknoLDoklRady, ZobrazLDoklRady},   {kOknoLDruhy, ZobrazLDruhy},
    {kOknoLMeny, ZobrazLMeny},         {kOknoLStred, ZobrazLStred},         {kOknoLVykony, ZobrazLVykony},
    {kOknoLZakazky, ZobrazLZakazky},   {kOknoLTexty, ZobrazLTexty},         {kOknoLRozvrh, ZobrazLRozvrh},
    {kOknoLSloupce, ZobrazLSloupce},   {kOknoLAlgoritmy, ZobrazLAlgoritmy}, {kOknoLTridy, ZobrazLTridy},
    {kOknoLFirmaUct, ZobrazLFirmaUct},
};

// The restore's order.
const TFormularModulu kLObnova[] = {
    {kOknoLDoklRady, ZobrazLDoklRady}, {kOknoLDruhy, ZobrazLDruhy},     {kOknoLMeny, ZobrazLMeny},
    {kOknoLStred, ZobrazLStred},       {kOknoLVykony, ZobrazLVykony},   {kOknoLZakazky, ZobrazLZakazky},
    {kOknoLRozvrh, ZobrazLRozvrh},     {kOknoLSloupce, ZobrazLSloupce}, {kOknoLAlgoritmy, ZobrazLAlgoritmy},
    {kOknoLTridy, ZobrazLTridy},       {kOknoLAdresy, ZobrazLAdresy},
};

bool NajdiDoklad(TDataSet *dataSet, const QString &field, const QString &value) {
    // Locate is reached only on an existing, open data set; a window without data simply counts as
    // not having the document.
    return dataSet && dataSet->Active() && dataSet->Locate(field, value);
}

} // namespace

TfmAbs *OtevrenyFormular(const QString &className) {
    for (TfmAbs *form : FormsHost().OpenForms())
        if (!form->IsDestroying() && QLatin1String(form->metaObject()->className()) == className)
            return form;
    return nullptr;
}

bool ZobrazFormular(const char *className, bool waitCursor) {
    // Held in an optional so that the wait cursor is set only on request and then lasts until the
    // function returns, through the making of the window.
    std::optional<WaitCursor> wait;
    if (waitCursor)
        wait.emplace();
    const QString name = QLatin1String(className);
    if (TfmAbs *form = OtevrenyFormular(name)) {
        form->ShowExisting();
        return true;
    }
    // False comes back both after the window was made and when it could not be, so the answer
    // alone does not tell whether a window now exists.
    if (!FormsHost().FindAgendaForm(name, true))
        qCWarning(lcSystem) << "no window of class" << name << "can be made";
    return false;
}

TfmAbsDbNvg *AgendaVse(const char *className) {
    auto *form = qobject_cast<TfmAbsDbNvg *>(OtevrenyFormular(QLatin1String(className)));
    // The window is null also when the open one is not a TfmAbsDbNvg. With an empty tree the
    // choice stays as it was.
    if (form)
        if (QTreeWidgetItem *root = form->NodeAt(0))
            form->twNavig()->setCurrentItem(root);
    return form;
}

// These openers take no arguments so that they fit the zobraz pointer of TFormularModulu.
// ZobrazNastaveniFirmy and ZobrazLPSPruv stand in neither table, so neither the finder nor the
// restore reaches them.
bool ZobrazLTexty() {
    return ZobrazFormular(kOknoLTexty, false);
}
bool ZobrazNastaveniFirmy() {
    return ZobrazFormular(kOknoFirmaNastaveni);
}
bool ZobrazLAdresy() {
    return ZobrazFormular(kOknoLAdresy);
}
bool ZobrazLFirmaUct() {
    return ZobrazFormular(kOknoLFirmaUct);
}
bool ZobrazLDoklRady() {
    return ZobrazFormular(kOknoLDoklRady);
}
bool ZobrazLDruhy() {
    return ZobrazFormular(kOknoLDruhy);
}
bool ZobrazLMeny() {
    return ZobrazFormular(kOknoLMeny);
}
bool ZobrazLStred() {
    return ZobrazFormular(kOknoLStred);
}
bool ZobrazLVykony() {
    return ZobrazFormular(kOknoLVykony);
}
bool ZobrazLZakazky() {
    return ZobrazFormular(kOknoLZakazky);
}
bool ZobrazLRozvrh() {
    return ZobrazFormular(kOknoLRozvrh);
}
bool ZobrazLSloupce() {
    return ZobrazFormular(kOknoLSloupce);
}
bool ZobrazLAlgoritmy() {
    return ZobrazFormular(kOknoLAlgoritmy);
}
bool ZobrazLTridy() {
    return ZobrazFormular(kOknoLTridy);
}
bool ZobrazLPSPruv() {
    return ZobrazFormular(kOknoLPSPruv);
}

bool NajdiFormularModulu(std::span<const TFormularModulu> formulare, const QString &className, bool open,
                         bool &alreadyOpen, TfmAbs *&form) {
    for (const TFormularModulu &f : formulare) {
        if (className.compare(QLatin1String(f.className), Qt::CaseInsensitive) != 0)
            continue;
        alreadyOpen = open ? f.zobraz() : false;
        // Looked up after the opener has run, so a window just made is found too. The table's
        // spelling of the name is used because OtevrenyFormular compares letter case, unlike the
        // search above. For an unknown class alreadyOpen and form are left untouched.
        form = OtevrenyFormular(QLatin1String(f.className));
        return true;
    }
    return false;
}

TfmAbs *NajdiLFormular(const QString &className, bool &alreadyOpen, bool open, bool &known) {
    TfmAbs *form = nullptr;
    known = NajdiFormularModulu(kLFormulare, className, open, alreadyOpen, form);
    if (known)
        return form;
    return NajdiGFormular(className, alreadyOpen, open, known);
}

TfmAbs *NajdiLFormularOkna(const QString &className, bool open, bool *alreadyOpen, bool *known) {
    // NajdiLFormular needs real variables to write to, so the locals take its answers and are
    // copied only where the caller gave a pointer.
    bool already = false, isKnown = false;
    TfmAbs *form = NajdiLFormular(className, already, open, isKnown);
    if (alreadyOpen)
        *alreadyOpen = already;
    if (known)
        *known = isKnown;
    return form;
}

void ObnovLFormulare(TExIniFile &ini) {
    for (const TFormularModulu &f : kLObnova) {
        const QString name = QLatin1String(f.className);
        QPointer<TfmAbs> form = OtevrenyFormular(name);
        // The lambda makes the window on demand and returns it by a second lookup. It captures
        // name by reference, so it is valid only within this pass of the loop.
        CreateStartUpForm(ini, name, form, true, [&]() -> TfmAbs * {
            f.zobraz();
            return OtevrenyFormular(name);
        });
    }
}

bool OtevriDokladVAgende(const QString &agenda, const QString &doklad, const QString &dokladS) {
    TAgendyProvider &agendy = AgendyProvider();
    const QString kDoklad = QStringLiteral("Doklad");
    if (agenda == u"P" || agenda == u"ID") {
        const bool pokladna = agenda == u"P";
        if (!(pokladna ? agendy.ShowCPokladna() : agendy.ShowCIntDokl()))
            return false;
        // The root is chosen before the search, so that a single series chosen earlier does not
        // hide the document.
        TfmAbsDbNvg *form = AgendaVse(pokladna ? kOknoCPokladna : kOknoCIntDokl);
        return form && NajdiDoklad(form->MainDataSet(), kDoklad, doklad);
    }
    if (agenda == u"B") {
        if (!agendy.ShowCBanka())
            return false;
        TfmAbsDbNvg *form = AgendaVse(kOknoCBanka);
        if (!form)
            return false;
        TTabSet *tabs = form->TabSet1();
        // The tab is recognised by its caption including the shortcut mark "&"; if the caption
        // differs, the current tab stays.
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == u"&Položky")
                tabs->setCurrentIndex(i);
        if (!NajdiDoklad(form->MainDataSet(), kDoklad, doklad))
            return false;
        const auto &sources = form->DataSources();
        // The second data source is searched for the paying item only after the statement is
        // found. A missing item does not change the answer: the statement alone is enough for
        // true.
        if (sources.size() > 1 && sources[1])
            NajdiDoklad(sources[1]->DataSet(), QStringLiteral("DokladS"), dokladS);
        return true;
    }
    return false;
}
