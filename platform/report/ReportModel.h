#pragma once
// The model of a report template: TReportTemplate (page, title, main dataset, bands), its bands
// (TReportBand) and their printable elements (TReportElement).
//
// Lengths are millimetres, fonts points. Every band and element has a name unique within the
// template, and callers find them by name after loading (FindBand, FindElement, Find<T>: the
// report run fills the label "PodminkaVyberu" and sets the page margins).
//
// Bands and when the generator prints them (ReportGenerator.h):
//   Title          once, on the first page, after the page header
//   PageHeader     at the top of every page
//   ColumnHeader   on every page, after the page header (and the title)
//   GroupHeader    when its GroupExpression changes, before the first record of the group;
//                  ForceNewPage starts a new page first; FooterBand names its GroupFooter;
//                  Master names the band it belongs to (empty: the report). Groups nest in the
//                  order of their headers in the template, outermost first.
//   Detail         once per record of the main dataset (once when the template has none);
//                  on a page in columns each print takes the next cell, across then down
//   SubDetail      after each detail, once per record of its DataSet (a detail table that
//                  follows its master)
//   GroupFooter    after the last record of its group, while that record is still current
//   Summary        once, after the last record
//   PageFooter     at the bottom of every page
//   Child          right after the band named by ParentBand, whenever that band prints
// A band prints when it is Enabled and its print condition Expression is empty, true or an
// error (logged); a band whose elements stretch grows, and a band that does not fit the rest
// of the page moves whole to the next one.
//
// Elements are of kinds registered by class name (ReportElements.h); a kind of a higher layer
// (the system's own printables) derives from TReportElement and registers itself.

#include "platform/core/Exceptions.h"
#include "platform/report/DisplayList.h"
#include "platform/report/ReportExpression.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <vector>

class TReportBand;
class TReportDataResolver;
class TReportTemplate;
class TReportTextMeasurer;

// A template or a report that cannot be used; the message names the file or the element.
class EReportError : public Exception {
public:
    using Exception::Exception;
};

enum class TReportOrientation { Portrait, Landscape };

enum class TBandKind {
    Title,
    PageHeader,
    ColumnHeader,
    Detail,
    SubDetail,
    GroupHeader,
    GroupFooter,
    Summary,
    PageFooter,
    Child
};

// Lines along the edges of a band or an element.
struct TReportFrame {
    bool top = false;
    bool bottom = false;
    bool left = false;
    bool right = false;
    double width = 0.2; // millimetres
    QColor color = Qt::black;

    bool Any() const { return top || bottom || left || right; }
    bool operator==(const TReportFrame &other) const = default;
    // The lines around the rectangle as display-list paths.
    void Render(const QRectF &rect, std::vector<TReportPrimitive> &out) const;
};

// What the designer must not do with an element.
struct TReportDesignLocks {
    bool blockChange = false;
    bool blockDelete = false;
    bool blockMove = false;
    bool blockResize = false;
    bool blockEdit = false;
    bool operator==(const TReportDesignLocks &other) const = default;
};

// What an element sees while it is laid out.
class TReportRenderContext : public TReportExprEnvironment {
public:
    virtual TReportTextMeasurer &Measurer() = 0;
    virtual const TReportTemplate &Template() const = 0;
    // The current record of the main dataset (from 1) and their number; 0 without a dataset.
    virtual int RecordNumber() const = 0;
    virtual int RecordCount() const = 0;
};

class TReportElement {
public:
    TReportElement() = default;
    virtual ~TReportElement();
    TReportElement(const TReportElement &) = delete;
    TReportElement &operator=(const TReportElement &) = delete;

    // The kind's registered class name ("Label", "Expression", ...).
    virtual QString ClassName() const = 0;

    // The properties every element has (read and written by the template file).
    QString Name;
    double Left = 0.0;
    double Top = 0.0;
    double Width = 20.0;
    double Height = 5.0;
    TReportFont Font;
    TReportAlignment Alignment = TReportAlignment::Left;
    bool AutoSize = false;
    bool AutoStretch = false;
    bool WordWrap = false;
    bool Transparent = true;
    bool Enabled = true;
    // A text wider than the element is printed in a smaller font, so that it fits its width.
    bool ShrinkToFit = false;
    QColor Color = Qt::white; // the background when not Transparent
    TReportFrame Frame;
    TReportDesignLocks Locks;

    TReportBand *Band() const { return m_band; }

    // The kind's own properties in the template file. Reading throws EReportError for a value
    // of a wrong kind.
    virtual void ReadProperties(const QJsonObject &json);
    virtual void WriteProperties(QJsonObject &json) const;
    // Reads its expressions when the template is loaded; throws EReportExpressionError.
    virtual void Compile() {}
    // The datasets it reads (to be opened before the report is generated).
    virtual QStringList DataSetNames() const { return {}; }
    // Finds its fields before the report is generated; throws EReportError naming the element.
    virtual void Prepare(TReportDataResolver &dataSets);
    // Once per record of the main dataset: aggregates collect.
    virtual void Accumulate(const TReportExprEnvironment &environment);
    // Lays itself out at its place in the band (coordinates from the band's top left corner);
    // raises `bottom` to the lowest edge it needs (stretched elements grow).
    virtual void Render(TReportRenderContext &context, std::vector<TReportPrimitive> &out,
                        double &bottom) = 0;
    // After its band printed (an expression resets its aggregates).
    virtual void AfterPrint() {}

protected:
    // Lays out a text as the label-like elements print it: auto-size widens the element
    // (keeping its aligned edge), word wrap breaks lines, auto-stretch lengthens it to show
    // them all (else the lines beyond its height are cut), then the background and the frame.
    void RenderText(TReportRenderContext &context, const QString &text, const QVariant &value,
                    const QString &mask, std::vector<TReportPrimitive> &out, double &bottom) const;
    // "Prvek X: <detail>" for refusals.
    QString Refusal(const QString &detail) const;

private:
    friend class TReportBand;
    TReportBand *m_band = nullptr;
};

class TReportBand {
public:
    explicit TReportBand(TBandKind kind = TBandKind::Detail, const QString &name = QString());
    ~TReportBand();
    TReportBand(const TReportBand &) = delete;
    TReportBand &operator=(const TReportBand &) = delete;

    QString Name;
    TBandKind Kind;
    double Height = 10.0;
    bool Enabled = true;
    // The print condition.
    QString Expression;
    TReportFrame Frame;
    bool ForceNewPage = false;
    // Group headers.
    QString GroupExpression;
    QString Master;
    QString FooterBand;
    // Child bands.
    QString ParentBand;
    // Sub-detail bands.
    QString DataSet;

    const std::vector<std::unique_ptr<TReportElement>> &Elements() const { return m_elements; }
    TReportElement *AddElement(std::unique_ptr<TReportElement> element);
    // Puts the element before the one at the index (at the end when the index is past the last).
    TReportElement *InsertElement(std::size_t index, std::unique_ptr<TReportElement> element);
    // The element's place in the band; -1 when it is not there.
    int IndexOf(const TReportElement *element) const;
    std::unique_ptr<TReportElement> RemoveElement(TReportElement *element);
    TReportElement *FindElement(const QString &name) const;

    // The compiled print condition and group expression (TReportTemplate::Compile).
    TReportExpression &Condition() { return m_condition; }
    TReportExpression &Group() { return m_group; }

private:
    std::vector<std::unique_ptr<TReportElement>> m_elements;
    TReportExpression m_condition;
    TReportExpression m_group;
};

class TReportTemplate {
public:
    TReportTemplate();
    ~TReportTemplate();
    TReportTemplate(const TReportTemplate &) = delete;
    TReportTemplate &operator=(const TReportTemplate &) = delete;

    // The page as printed: a landscape page is wider than long.
    double Width = 210.0;
    double Length = 297.0;
    double TopMargin = 10.0;
    double LeftMargin = 10.0;
    double RightMargin = 10.0;
    double BottomMargin = 10.0;
    // Columns of the page (labels): detail bands and their children fill the cells across and
    // then down, each cell a column wide, columns ColumnSpace apart; other bands span the page.
    int Columns = 1;
    double ColumnSpace = 0.0;
    QString ReportTitle;
    // The main dataset; empty: the detail prints once.
    QString DataSet;
    bool PrintIfEmpty = true;

    TReportOrientation Orientation() const {
        return Width > Length ? TReportOrientation::Landscape : TReportOrientation::Portrait;
    }
    // Turns the page (swaps Width and Length when the orientation changes).
    void SetOrientation(TReportOrientation orientation);
    // The width between the margins.
    double BandWidth() const { return Width - LeftMargin - RightMargin; }

    const std::vector<std::unique_ptr<TReportBand>> &Bands() const { return m_bands; }
    TReportBand *AddBand(std::unique_ptr<TReportBand> band);
    TReportBand *AddBand(TBandKind kind, const QString &name);
    // Puts the band before the one at the index (at the end when the index is past the last).
    TReportBand *InsertBand(std::size_t index, std::unique_ptr<TReportBand> band);
    // The band's place in the template; -1 when it is not there.
    int IndexOf(const TReportBand *band) const;
    std::unique_ptr<TReportBand> RemoveBand(TReportBand *band);
    // The bands of a kind in template order.
    std::vector<TReportBand *> BandsOf(TBandKind kind) const;
    TReportBand *FindBand(const QString &name) const;
    TReportElement *FindElement(const QString &name) const;
    template <class T> T *Find(const QString &name) const { return dynamic_cast<T *>(FindElement(name)); }

    // Checks the names (present and unique) and reads every expression. Throws EReportError
    // naming the band or element, with the position in its expression.
    void Compile();
    // The datasets the template reads: the main one, those of the sub-details and elements.
    QStringList DataSetNames() const;

private:
    std::vector<std::unique_ptr<TReportBand>> m_bands;
};

// The names of the band kinds in the template file ("Detail", "GroupHeader", ...).
QString BandKindName(TBandKind kind);
bool BandKindFromName(const QString &name, TBandKind &kind);
