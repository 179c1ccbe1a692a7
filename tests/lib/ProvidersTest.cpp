// Provider slots: the null provider until a real one is registered, the list of interfaces still
// unserved, and what a null provider says for an action and for a query.

#include "lib/Providers.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/WidgetApp.h"

#include <gtest/gtest.h>

namespace {

Q_LOGGING_CATEGORY(lcTest, "varnel.test")

class TGreeter {
public:
    virtual ~TGreeter() = default;
    virtual void Greet() = 0;   // an action of the user
    virtual QString Name() = 0; // a query
};

class TNullGreeter : public TGreeter, protected TNullProvider {
public:
    TNullGreeter() : TNullProvider(lcTest()) {}
    void Greet() override { NotAvailable(QStringLiteral("Pozdrav")); }
    QString Name() override {
        Unanswered("Name");
        return {};
    }
};

class TRealGreeter : public TGreeter {
public:
    void Greet() override {}
    QString Name() override { return QStringLiteral("skutečný"); }
};

struct TTestProviders : TProviderSet {
    TProviderSlot<TGreeter, TNullGreeter> Greeter{*this, "TGreeter"};
    TProviderSlot<TGreeter, TNullGreeter> Other{*this, "TOther"};
};

TEST(Providers, SlotServesTheRegisteredProviderElseTheNullOneThatSaysSo) {
    widgetApp();
    TTestProviders providers;
    EXPECT_EQ(providers.Unregistered(), (QStringList{"TGreeter", "TOther"}));

    // Nothing registered: the action says it is not available, the query logs once.
    {
        ScriptedResponder boxes{IDOK};
        LogCapture log;
        providers.Greeter().Greet();
        EXPECT_EQ(boxes.texts(), QStringList{"Pozdrav není k dispozici."});
        EXPECT_EQ(providers.Greeter().Name(), QString());
        EXPECT_EQ(providers.Greeter().Name(), QString());
        EXPECT_EQ(log.warnings().filter(QStringLiteral("Name")).size(), 1)
            << log.warnings().join(u'\n').toStdString();
        EXPECT_TRUE(log.has(QStringLiteral("varnel.test"), QStringLiteral("Pozdrav není k dispozici.")));
    }

    EXPECT_EQ(providers.Greeter.Register(std::make_unique<TRealGreeter>()), nullptr);
    EXPECT_EQ(providers.Greeter().Name(), QStringLiteral("skutečný"));
    EXPECT_EQ(providers.Unregistered(), QStringList{"TOther"});

    // Registering null puts the null provider back and hands the real one over.
    const std::unique_ptr<TGreeter> previous = providers.Greeter.Register(nullptr);
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->Name(), QStringLiteral("skutečný"));
    EXPECT_FALSE(providers.Greeter.Registered());
}

} // namespace
