#pragma once

#include <QLocale>
#include <QString>

// Qt's own texts (the buttons of message boxes, the context menu of text boxes) in the language
// of the locale: loads Qt's translation for it from the folder (empty: where Qt's translations
// are installed) into the running application, in place of one this function installed before.
// Returns false when there is no application or no translation for the locale; Qt's texts are
// then in English.
bool installQtTranslations(const QLocale &locale = QLocale(), const QString &folder = QString());
