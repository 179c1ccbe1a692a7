// Varnel: the accounting program. The root folder of the installation is the first
// command-line argument, else the program's own folder.

#include <QtCore/QDir>
#include <QtCore/QTextStream>
#include <QtWidgets/QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Varnel"));

    const QStringList args = QCoreApplication::arguments();
    const QString root = args.size() > 1 ? args.at(1) : QCoreApplication::applicationDirPath();
    if (!QDir().mkpath(root)) {
        QTextStream(stderr) << "Nelze vytvořit kořenovou složku " << root << "\n";
        return 1;
    }
    QTextStream(stdout) << "Datová složka připravena: " << QDir(root).absolutePath() << "\n";
    return 0;
}
