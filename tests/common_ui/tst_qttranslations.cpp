#include "common/ui/qttranslations.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

// Skips a test when Qt's translations are not installed, except in CI, where that is a failure.
#define REQUIRE_QT_TRANSLATIONS()                                                                  \
    do {                                                                                           \
        const QString file_ =                                                                      \
            QLibraryInfo::path(QLibraryInfo::TranslationsPath) + u"/qtbase_zh_CN.qm"_s;            \
        if (!QFile::exists(file_)) {                                                               \
            const QString reason_ = file_ + u" is missing (package qt6-translations-l10n)"_s;      \
            if (!qEnvironmentVariableIsEmpty("CI"))                                                \
                QFAIL(qPrintable(reason_));                                                        \
            QSKIP(qPrintable(reason_));                                                            \
        }                                                                                          \
    } while (false)

class TestQtTranslations : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void qtTextsFollowTheLocale_data();
    void qtTextsFollowTheLocale();
    void theDefaultLocaleIsUsed();
};

namespace {

struct QtTexts
{
    QString ok;
    QString cancel;
    QString undo; // first entry of a text box's context menu, without its shortcut
};

QtTexts shownQtTexts()
{
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    QLineEdit edit;
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    const QList<QAction *> actions = menu->actions();
    return {box.button(QMessageBox::Ok)->text(), box.button(QMessageBox::Cancel)->text(),
            actions.isEmpty() ? QString() : actions.first()->text().section(u'\t', 0, 0)};
}

} // namespace

void TestQtTranslations::cleanup()
{
    // Back to English for the next test: there is no translation for the C locale.
    QLocale::setDefault(QLocale::c());
    installQtTranslations(QLocale::c());
}

void TestQtTranslations::qtTextsFollowTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("emptyFolder"); // instead of where Qt's translations are installed
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("ok");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("undo");

    QTest::newRow("simplified Chinese")
        << u"zh_CN"_s << false << true << u"确定"_s << u"取消"_s << u"撤消(&U)"_s;
    QTest::newRow("traditional Chinese")
        << u"zh_TW"_s << false << true << u"確定"_s << u"取消"_s << u"復原(&U)"_s;
    QTest::newRow("no translation for the locale")
        << u"kw_GB"_s << false << false << u"OK"_s << u"Cancel"_s << u"&Undo"_s;
    QTest::newRow("C locale") << u"C"_s << false << false << u"OK"_s << u"Cancel"_s << u"&Undo"_s;
    QTest::newRow("translations not installed")
        << u"zh_CN"_s << true << false << u"OK"_s << u"Cancel"_s << u"&Undo"_s;
}

// Each row starts from Qt's texts in German, so that a row left in English shows that the
// earlier translation went, and a translated row that the new one replaced it.
void TestQtTranslations::qtTextsFollowTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(bool, emptyFolder);
    QFETCH(bool, found);
    QFETCH(QString, ok);
    QFETCH(QString, cancel);
    QFETCH(QString, undo);
    REQUIRE_QT_TRANSLATIONS();
    QTemporaryDir empty;
    QVERIFY(empty.isValid());

    QVERIFY(installQtTranslations(QLocale(QLocale::German, QLocale::Germany)));
    QCOMPARE(shownQtTexts().cancel, u"Abbrechen"_s);

    QCOMPARE(installQtTranslations(QLocale(locale), emptyFolder ? empty.path() : QString()), found);
    const QtTexts texts = shownQtTexts();
    QCOMPARE(texts.ok, ok);
    QCOMPARE(texts.cancel, cancel);
    QCOMPARE(texts.undo, undo);
}

// What the programs do: translations for the locale the desktop gives, QLocale().
void TestQtTranslations::theDefaultLocaleIsUsed()
{
    REQUIRE_QT_TRANSLATIONS();
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QVERIFY(installQtTranslations());
    const QtTexts texts = shownQtTexts();
    QCOMPARE(texts.ok, u"确定"_s);
    QCOMPARE(texts.cancel, u"取消"_s);
}

QTEST_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"
