/*
 * Implements the function library that expressions call by name, together with its two dataset
 * tests. Registration files each record in a vector and notes its position under the lower-cased
 * name, and lookup goes through that index. The library's constructor registers the dataset tests,
 * so their names are taken before a caller can add its own. Calculate receives evaluated arguments
 * plus a context, and reports bad input as an error value.
 */
#include "platform/report/ReportFunctions.h"

#include "platform/core/Application.h"
#include "platform/db/TDataSet.h"
#include "platform/report/ReportDataSets.h"

namespace {

// IsEmpty('tabulka') and IsNotEmpty('tabulka'): whether the named dataset of the report being
// generated has no records (has some). An unknown name, a closed dataset or a call outside a
// generation is an error.
class TIsEmptyFunction final : public TReportFunction {
public:
    explicit TIsEmptyFunction(bool empty) : m_empty(empty) {}

    TReportValue Calculate(const std::vector<TReportValue> &args,
                           const TReportFunctionContext &context) const override {
        // The match also guarantees that args[0] exists, so it has to come before the argument is
        // read.
        if (!ArgumentsMatch(args, u"S") || !context.dataSets)
            return TReportValue::Error();
        TDataSet *dataSet = context.dataSets->FindDataSet(args[0].TextValue());
        if (!dataSet || !dataSet->Active())
            return TReportValue::Error();
        // One comparison serves both functions: with records present IsEmpty() is false, which
        // equals m_empty only for IsNotEmpty, so that one gives TRUE.
        return TReportValue::Logical(dataSet->IsEmpty() == m_empty);
    }

private:
    bool m_empty;
};

struct TReportFunctionState {
    TReportFunctionLibrary library;
};

} // namespace

bool TReportFunction::ArgumentsMatch(const std::vector<TReportValue> &args, QStringView kinds) {
    if (args.size() != std::size_t(kinds.size()))
        return false;
    // The letters are case-sensitive and exclude the group digit: "S" fits one text, while "4S"
    // would expect two arguments and fail at the '4'. No arguments match an empty list.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const TReportValue &arg = args[i];
        switch (kinds[qsizetype(i)].unicode()) {
        case 'N':
            if (!arg.IsNumber())
                return false;
            break;
        case 'S':
            if (!arg.IsText())
                return false;
            break;
        case 'B':
            if (!arg.IsLogical())
                return false;
            break;
        case 'D':
            if (!arg.IsNumber() && !arg.IsText())
                return false;
            break;
        case 'F':
            if (arg.Kind() != TReportValueKind::Float)
                return false;
            break;
        case 'I':
            if (arg.Kind() != TReportValueKind::Integer)
                return false;
            break;
        case 'A':
            if (arg.IsError())
                return false;
            break;
        default:
            return false;
        }
    }
    return true;
}

int TReportFunctionInfo::Group() const {
    // "4S" gives 4; "S" or an empty list gives -1.
    return !argumentList.isEmpty() && argumentList[0].isDigit() ? argumentList[0].digitValue() : -1;
}

QString TReportFunctionInfo::ArgumentKinds() const {
    return Group() >= 0 ? argumentList.mid(1) : argumentList;
}

QString TReportFunctionInfo::CallPattern() const {
    // Without a "|" the whole description is the call pattern, and Help is empty.
    return description.section(u'|', 0, 0);
}

QString TReportFunctionInfo::Help() const {
    const qsizetype bar = description.indexOf(u'|');
    return bar < 0 ? QString() : description.mid(bar + 1);
}

TReportFunctionLibrary::TReportFunctionLibrary() {
    Register({QStringLiteral("IsEmpty"),
              QStringLiteral("IsEmpty('tabulka')|Vrací TRUE pokud je 'tabulka' prazdná"),
              QStringLiteral("4S"), ReportFunctionVendor, std::make_shared<TIsEmptyFunction>(true)});
    Register({QStringLiteral("IsNotEmpty"),
              QStringLiteral("IsNotEmpty('tabulka')|Vrací TRUE pokud je 'tabulka' neprazdná"),
              QStringLiteral("4S"), ReportFunctionVendor, std::make_shared<TIsEmptyFunction>(false)});
}

bool TReportFunctionLibrary::Register(TReportFunctionInfo info) {
    const QString key = info.name.toLower();
    // An empty name or a missing function is refused too, and the library stays unchanged.
    if (key.isEmpty() || !info.function || m_index.contains(key))
        return false;
    // The size before push_back is the new record's position. Positions stay valid when the vector
    // grows, which pointers would not.
    m_index.insert(key, m_functions.size());
    m_functions.push_back(std::move(info));
    return true;
}

const TReportFunctionInfo *TReportFunctionLibrary::Find(QStringView name) const {
    const auto it = m_index.constFind(name.toString().toLower());
    // The pointer leads into the vector, so a later successful Register may invalidate it; don't
    // keep it across registrations.
    return it == m_index.cend() ? nullptr : &m_functions[*it];
}

QString ReportFunctionGroupName(int group) {
    switch (group) {
    case 4:
        return QStringLiteral("Data sestavy");
    case 7:
        return QStringLiteral("Funkce programu");
    default:
        return QStringLiteral("Skupina %1").arg(group);
    }
}

TReportFunctionLibrary &ReportFunctionLibrary() {
    return CurrentApplication().State<TReportFunctionState>().library;
}

bool RegisterReportFunction(std::unique_ptr<TReportFunction> function, const QString &name,
                            const QString &description, const QString &argumentList, const QString &vendor) {
    // Ownership passes to the record; when Register refuses it, the function is destroyed with it.
    return ReportFunctionLibrary().Register({name, description, argumentList, vendor,
                                             std::shared_ptr<const TReportFunction>(std::move(function))});
}
