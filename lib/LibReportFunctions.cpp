#include "lib/LibReportFunctions.h"

#include "lib/IniFiles.h"
#include "lib/Logging.h"
#include "platform/report/ReportFunctions.h"

namespace {

class TIniStringFunction final : public TReportFunction {
public:
    TReportValue Calculate(const std::vector<TReportValue> &args,
                           const TReportFunctionContext &) const override {
        if (!ArgumentsMatch(args, u"SSS"))
            return TReportValue::Error();
        if (args[0].TextValue().isEmpty())
            return TReportValue::Text(QString());
        try {
            const TExIniFile ini(args[0].TextValue());
            return TReportValue::Text(ini.ReadString(args[1].TextValue(), args[2].TextValue(), QString()));
        } catch (const Exception &e) {
            qCWarning(lcLib) << "IniString:" << e.Message();
            return TReportValue::Text(QString());
        }
    }
};

} // namespace

void RegisterLibReportFunctions() {
    RegisterReportFunction(
        std::make_unique<TIniStringFunction>(), QStringLiteral("IniString"),
        QStringLiteral("IniString(<Soubor>,<Sekce>,<Klic>)|Vrací hodnotu klíče ze sekce ini souboru"),
        QStringLiteral("7SSS"));
}
