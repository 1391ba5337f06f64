#include <QCoreApplication>

#include "cli/cli.h"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    return Cli::Main(app.arguments().mid(1));
}
