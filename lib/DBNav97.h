#pragma once
// TDBNavigator97: the record navigator of the tool bars: ten flat buttons (first, prior, next,
// last, insert, delete, edit, post, cancel, refresh) bound to a data source. Each button is
// enabled by the dataset's state, masked by EnabledButtons. The navigator itself stays hidden:
// its buttons sit on its parent (the tool bar) where the navigator is placed. Prior and Next
// repeat while held (400 ms, then 100 ms).

#include "lib/FSpin.h"
#include "platform/db/TDataLink.h"
#include "platform/ui/FieldDataLink.h"

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <array>
#include <functional>
#include <memory>

enum TNavigateBtn {
    nbFirst,
    nbPrior,
    nbNext,
    nbLast,
    nbInsert,
    nbDelete,
    nbEdit,
    nbPost,
    nbCancel,
    nbRefresh
};
using TButtonSet = unsigned; // bit i: TNavigateBtn i
constexpr TButtonSet AllNavButtons = (1u << 10) - 1;
constexpr TButtonSet NavButton(TNavigateBtn kind) {
    return 1u << unsigned(kind);
}

class TNavButton97 : public TFTimerSpeedButton {
    Q_OBJECT
public:
    TNavButton97(TNavigateBtn kind, QWidget *parent);
    TNavigateBtn Kind() const { return m_kind; }

private:
    TNavigateBtn m_kind;
};

// In a form's .ui file the navigator is a promoted widget; "dataSource" names its data source.
class TDBNavigator97 : public QWidget, public TDataSourceControl {
    Q_OBJECT
    Q_PROPERTY(QString dataSource READ dataSourceName WRITE setDataSourceName)
    Q_PROPERTY(bool confirmDelete READ ConfirmDelete WRITE SetConfirmDelete)
    Q_PROPERTY(QStringList hints READ Hints WRITE SetHints)
public:
    static constexpr int MinButtonWidth = 20;
    static constexpr int MinButtonHeight = 18;

    explicit TDBNavigator97(QWidget *parent = nullptr);
    ~TDBNavigator97() override;

    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *source);
    void BindDataSource(TDataSource *source) override { SetDataSource(source); }
    QString dataSourceName() const { return m_dataSourceName; }
    void setDataSourceName(const QString &name) { m_dataSourceName = name; }
    TButtonSet VisibleButtons() const { return m_visible; }
    void SetVisibleButtons(TButtonSet buttons);
    TButtonSet EnabledButtons() const { return m_enabled; }
    void SetEnabledButtons(TButtonSet buttons);
    bool ConfirmDelete() const { return m_confirmDelete; }
    void SetConfirmDelete(bool on) { m_confirmDelete = on; }
    QStringList Hints() const { return m_hints; }
    void SetHints(const QStringList &hints);
    TNavButton97 *Button(TNavigateBtn kind) const { return m_buttons[std::size_t(kind)]; }

    // Places the buttons for a requested size: the navigator takes the width its visible
    // buttons share evenly (at least 20 × 18 each).
    void SetBounds(int x, int y, int width, int height);
    // Runs the button's command on the dataset (after the delete question).
    void BtnClick(TNavigateBtn kind);
    // Brings the buttons' enabled states up to date.
    void UpdateButtons();

    std::function<void(TDBNavigator97 *navigator, TNavigateBtn kind)> OnClick;

    static QString DefaultHint(TNavigateBtn kind);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    class TNavDataLink97;
    // Enabled when the rule allows it and EnabledButtons has the kind.
    void SetButtonEnabled(TNavigateBtn kind, bool on);
    void DataChanged();
    void EditingChanged();
    void ActiveChanged();
    void Fit();
    void AdoptParent();

    std::unique_ptr<TNavDataLink97> m_link;
    std::array<TNavButton97 *, 10> m_buttons{};
    TButtonSet m_visible = AllNavButtons;
    TButtonSet m_enabled = AllNavButtons;
    bool m_confirmDelete = true;
    QStringList m_hints;
    QString m_dataSourceName;
    QWidget *m_host = nullptr;
    bool m_fitting = false;
};
