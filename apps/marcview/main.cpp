// Shows the titles and chosen fields of the ISO 2709 (MARC) records in files, read the way the
// library reads catalogue records. See marcview.h or run "marcview --help".

#include "marcview.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return runMarcView(app.arguments(), out, err);
}
