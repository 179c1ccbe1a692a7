#include "reports/FormVlastnostiObalky.h"

#include "lib/AskValue.h"
#include "lib/IniFiles.h"

#include "ui_FormVlastnostiObalky.h"

namespace {

// The lines of the return address.
constexpr int kAddressLines = 5;

QString AddressKey(int line) {
    return QStringLiteral("ZpAdresaR%1").arg(line);
}

} // namespace

TfmVlastnostiObalky::TfmVlastnostiObalky(QWidget *parent)
    : TfmAbs(parent), m_ui(std::make_unique<Ui::fmVlastnostiObalky>()) {
    setWindowFlags(windowFlags() | Qt::Dialog);
    setObjectName(QStringLiteral("fmVlastnostiObalky"));
}

TfmVlastnostiObalky::~TfmVlastnostiObalky() = default;

void TfmVlastnostiObalky::SetupDesign() {
    m_ui->setupUi(this);
    SetBaseCaption(windowTitle());
    connect(m_ui->btUpravit, &QPushButton::clicked, this, [this] { SetModalResult(mrYes); });
    connect(m_ui->btOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(m_ui->tbStorno, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

void TfmVlastnostiObalky::LoadFromIni(TExIniFile &ini) {
    TfmAbs::LoadFromIni(ini);
    const QString section = GetSectionName();
    m_ui->Nadpis->setText(ini.ReadString(section, QStringLiteral("Nadpis"), QString()));
    m_ui->Text->setText(ini.ReadString(section, QStringLiteral("Text"), QString()));
    const QString druh = ini.ReadString(section, QStringLiteral("Druh"), QString());
    m_ui->Druh->setCurrentText(druh);
    if (m_ui->Druh->currentText().isEmpty() || druh.isEmpty())
        m_ui->Druh->setCurrentIndex(0);
    QStringList lines;
    for (int i = 1; i <= kAddressLines; ++i)
        lines << ini.ReadString(section, AddressKey(i), QString());
    m_ui->meZpatecniAdresa->setPlainText(lines.join(u'\n'));
}

void TfmVlastnostiObalky::SaveSettings() {
    TfmAbs::SaveSettings();
    const QString name = GetUserIniFileName();
    if (name.isEmpty())
        return;
    TExIniFile ini(name);
    SaveEnvelope(ini);
    ini.UpdateFile();
}

void TfmVlastnostiObalky::SaveEnvelope(TExIniFile &ini) {
    const QString section = GetSectionName();
    ini.WriteString(section, QStringLiteral("Nadpis"), m_ui->Nadpis->text());
    ini.WriteString(section, QStringLiteral("Text"), m_ui->Text->text());
    if (m_ui->Druh->currentText() == m_ui->Druh->itemText(0))
        ini.DeleteKey(section, QStringLiteral("Druh"));
    else
        ini.WriteString(section, QStringLiteral("Druh"), m_ui->Druh->currentText());
    const QStringList lines = m_ui->meZpatecniAdresa->toPlainText().split(u'\n');
    const bool empty = m_ui->meZpatecniAdresa->document()->isEmpty();
    for (int i = 1; i <= kAddressLines; ++i) {
        if (!empty && i <= lines.size())
            ini.WriteString(section, AddressKey(i), lines[i - 1]);
        else
            ini.DeleteKey(section, AddressKey(i));
    }
}

bool AskVlastnostiObalky() {
    auto *dialog = CreateForm<TfmVlastnostiObalky>();
    const bool edit = dialog->ShowModal() == mrYes;
    dialog->CloseForm();
    return edit;
}
