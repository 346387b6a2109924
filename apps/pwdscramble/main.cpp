// Prints the PWD value of corvex.ini for a clear database password (the text to put after
// "PWD=").
//   pwdscramble PASSWORD      scramble the argument
//   pwdscramble               read the password from the first line of standard input

#include "common/report/config.h"
#include "common/text/profilefile.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.size() > 1 || (args.size() == 1 && (args[0] == u"-h"_s || args[0] == u"--help"_s))) {
        err << u"usage: pwdscramble [PASSWORD]\n"
               u"Prints the PWD value of corvex.ini for a clear password (read from standard "
               u"input when not given)."_s
            << Qt::endl;
        return args.size() == 1 ? 0 : 2;
    }

    const QString clear = args.isEmpty() ? QTextStream(stdin).readLine() : args[0];
    if (clear.isEmpty()) {
        err << u"pwdscramble: the password is empty"_s << Qt::endl;
        return 1;
    }
    bool ok = false;
    const QString stored = LIB_ScramblePassword(clear, &ok);
    if (!ok) {
        err << u"pwdscramble: a password may only hold the printable ASCII characters "
               u"from '!' to '~' (no blanks)"_s
            << Qt::endl;
        return 1;
    }
    // The value reads back without its added quotes; ASCII, so one byte a character.
    if (stored.size() > ProfileFile::MaxValueBytes) {
        err << u"pwdscramble: warning: the value is %1 bytes long, but the programs read only the "
               u"first %2 bytes of a PWD value: this password will not work from corvex.ini "
               u"(choose a shorter one)"_s.arg(stored.size())
                   .arg(ProfileFile::MaxValueBytes)
            << Qt::endl;
    }
    out << ProfileFile::valueText(stored) << Qt::endl;
    return 0;
}
