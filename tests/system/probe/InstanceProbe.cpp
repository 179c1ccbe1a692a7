// A program for the single-instance tests: makes the manager as a starting copy would,
// prints "first" or "second" and "responder" or "quiet" on one line, then runs until its
// standard input closes.
//
// Arguments: the executable path to claim, the instance name, the socket folder.

#include "system/SingleInstance.h"

#include <QtCore/QCoreApplication>

#include <iostream>
#include <string>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4)
        return 2;
    const TInstanceManager manager(args[1], args[2], args[3]);
    std::cout << (manager.IsFirstInstance() ? "first" : "second") << ' '
              << (manager.IsResponder() ? "responder" : "quiet") << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
