#pragma once
// The library of report functions: what expressions call by name besides the operators and the
// built-ins (IF, PAGENUMBER, Date, Time and the aggregates of ReportExpression.h).
//
// A function is a class derived from TReportFunction that computes its result from its
// evaluated arguments; it checks their number and kinds itself and answers a mismatch with an
// error value. It is registered with a record of:
//   - the name expressions call it by (letter case ignored);
//   - the description the designer's expression builder shows: the call pattern, "|", the help
//     text ("IsEmpty('tabulka')|Vrací TRUE pokud je 'tabulka' prazdná");
//   - the argument list: one digit, the function group (7 the system's functions, 4 the
//     dataset tests), then one letter per argument: N number, S text, B logical, D date;
//   - the vendor text.
// A name the library lists already is not registered again: the first registration stays.
//
// The engine registers IsEmpty and IsNotEmpty ("4S"), which ask the datasets of the report
// being generated. Higher layers register theirs at program start (lib: IniString; reports:
// the system's functions). The library lives in the application object.

#include "platform/report/ReportValue.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <memory>
#include <vector>

class TReportDataResolver;

// What a function sees while a report is generated.
struct TReportFunctionContext {
    // The datasets of the report being generated; null outside a generation.
    TReportDataResolver *dataSets = nullptr;
    int pageNumber = 0;
};

class TReportFunction {
public:
    virtual ~TReportFunction() = default;
    virtual TReportValue Calculate(const std::vector<TReportValue> &args,
                                   const TReportFunctionContext &context) const = 0;

    // Whether the arguments match the letters in number and kind: N an integer or float, S a
    // text, B a logical, D a number or a text (a date as day number or as text); for the
    // functions that are stricter than their registered list, F only a float, I only an
    // integer, A any value but an error.
    static bool ArgumentsMatch(const std::vector<TReportValue> &args, QStringView kinds);
};

struct TReportFunctionInfo {
    QString name;
    QString description;
    QString argumentList;
    QString vendor;
    std::shared_ptr<const TReportFunction> function;

    // The function group (the argument list's digit), -1 when it has none.
    int Group() const;
    // The argument letters after the group digit.
    QString ArgumentKinds() const;
    // The description before and after its first "|".
    QString CallPattern() const;
    QString Help() const;
};

class TReportFunctionLibrary {
public:
    TReportFunctionLibrary();
    TReportFunctionLibrary(const TReportFunctionLibrary &) = delete;
    TReportFunctionLibrary &operator=(const TReportFunctionLibrary &) = delete;

    // Adds the function unless its name is listed already; returns whether it was added.
    bool Register(TReportFunctionInfo info);
    // The function of that name (letter case ignored); null when none.
    const TReportFunctionInfo *Find(QStringView name) const;
    // In registration order.
    const std::vector<TReportFunctionInfo> &Functions() const { return m_functions; }

private:
    std::vector<TReportFunctionInfo> m_functions;
    QHash<QString, std::size_t> m_index;
};

// The library of the current application object.
TReportFunctionLibrary &ReportFunctionLibrary();

inline const QString ReportFunctionVendor = QStringLiteral("Brinoth software");

// The name the expression builder shows for a function group: 7 "Funkce programu", 4 "Data
// sestavy"; "Skupina N" for another.
QString ReportFunctionGroupName(int group);

// Registers one function in the library; false when the name was listed already.
bool RegisterReportFunction(std::unique_ptr<TReportFunction> function, const QString &name,
                            const QString &description, const QString &argumentList,
                            const QString &vendor = ReportFunctionVendor);
