#pragma once
// TfmShowRTF: the read-only viewer of a rich text (protocols, the support report, the order
// form, law texts) with print, save as RTF, send by e-mail and close. ShowRtfText and
// ShowRtfFile open it modally and release it.
//
// Sending writes the text as an RTF file into the run's private folder and hands it to the
// mail program as the attachment. The mail program reads the file after the hand-over has
// returned, so the file stays there; the private folder goes at the end of the run.

#include "forms/FormAbs.h"

#include <memory>

namespace Ui {
class fmShowRTF;
}
class QTextEdit;

class TfmShowRTF : public TfmAbs {
    Q_OBJECT
public:
    explicit TfmShowRTF(QWidget *parent = nullptr);
    ~TfmShowRTF() override;

    // The help file (only when it exists) with its context, and the recipient: the address
    // when it holds "@", else the maker's support address.
    void Prepare(const QString &helpFile, const QString &recipient, int helpContext);
    // The caption and the text (RTF or plain); a file (RTF or plain; a damaged RTF shows what
    // could be read). A file that cannot be read raises EInOutError.
    void SetText(const QString &caption, const QString &text);
    void LoadFile(const QString &caption, const QString &fileName);

    const QString &HelpFile() const { return m_helpFile; }
    int HelpContext() const { return m_helpContext; }
    const QString &Recipient() const { return m_recipient; }
    QTextEdit *RichEdit1() const;

    // The subject of the mail: the caption without the part after its last ".".
    QString MailSubject() const;
    // Writes the text as a new RTF file of the private folder named by the subject and returns
    // its path.
    QString WriteAttachment() const;

    void btTiskClick();
    void btUlozitClick();
    void btMailToClick();

protected:
    void SetupDesign() override;

private:
    std::unique_ptr<Ui::fmShowRTF> m_ui;
    QString m_helpFile;
    int m_helpContext = 0;
    QString m_recipient;
};

void ShowRtfText(const QString &caption, const QString &text, const QString &helpFile = QString(),
                 const QString &recipient = QString(), int helpContext = 0);
void ShowRtfFile(const QString &caption, const QString &fileName, const QString &helpFile = QString(),
                 const QString &recipient = QString(), int helpContext = 0);
