#include "messageboxpresenter.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>

namespace {

QMessageBox::Icon boxIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Critical:
        break;
    }
    return QMessageBox::Critical;
}

// A window manager cuts a title wider than its box down to "…" ("成功" makes a narrow box
// under a long library name): the box is made wide enough for its title and the title bar's
// own buttons.
void fitTitle(QMessageBox &box)
{
    constexpr int TitleBarButtons = 140;
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    const int title = box.fontMetrics().horizontalAdvance(box.windowTitle());
    grid->addItem(new QSpacerItem(title + title / 4 + TitleBarButtons, 0), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

} // namespace

int MessageBoxPresenter::show(const MsgBoxRequest &request)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return 2;
    // CR LF is one line break, as a lone CR is.
    QString text = request.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');

    QMessageBox box(boxIcon(request.icon), request.title, text);
    box.setObjectName(QStringLiteral("LIB_MsgBox"));
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    fitTitle(box);
    if (request.withCancel) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(request.cancelIsDefault ? QMessageBox::Cancel : QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
    }
    return box.exec() == QMessageBox::Ok ? 1 : 2;
}

void MessageBoxPresenter::beep()
{
    QApplication::beep();
}

void MessageBoxPresenter::setBusy(bool busy)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}
