/*
 * Replaces the application's Qt base translator. Any earlier one, found by object name among the
 * application's direct children, is deleted first. A new one is loaded for the locale, and the
 * application takes ownership only when both the load and the install succeed.
 */
#include "qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

using namespace Qt::Literals::StringLiterals;

bool installQtTranslations(const QLocale &locale, const QString &folder)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    const QString name = u"qtTranslations"_s;
    // A translator takes itself out of the application when it is deleted.
    delete app->findChild<QTranslator *>(name, Qt::FindDirectChildrenOnly);

    auto translator = std::make_unique<QTranslator>();
    translator->setObjectName(name);
    const QString from =
        folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    if (!translator->load(locale, u"qtbase"_s, u"_"_s, from) ||
        !QCoreApplication::installTranslator(translator.get()))
        return false;
    // On either failure above, the unique_ptr deletes the translator instead.
    translator.release()->setParent(app);
    return true;
}
