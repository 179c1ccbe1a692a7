#pragma once
// The owner-drawn selection panel of a data window's status line: the text 3 pixels from the
// left, or, for filtered records, the filter glyph at the left and the text in red 3 pixels
// after it.

#include <QtWidgets/QLabel>

class TSelectionPanel : public QLabel {
    Q_OBJECT
public:
    explicit TSelectionPanel(QWidget *parent = nullptr) : QLabel(parent) {}
    bool Filtered() const { return m_filtered; }
    void SetState(const QString &text, bool filtered);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_filtered = false;
};
