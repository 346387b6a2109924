#include "sectiontimeedit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>

SectionTimeEdit::SectionTimeEdit(QWidget *parent) : QTimeEdit(parent)
{
    // Clicks land on the text box inside; by their release it has put the cursor in its place
    // and the current section follows the cursor.
    lineEdit()->installEventFilter(this);
}

bool SectionTimeEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
        !lineEdit()->hasSelectedText())
        setSelectedSection(currentSection());
    return QTimeEdit::eventFilter(watched, event);
}

void SectionTimeEdit::keyPressEvent(QKeyEvent *event)
{
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    if (step == 0 || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier ||
        sectionCount() == 0) {
        QTimeEdit::keyPressEvent(event);
        return;
    }
    setSelectedSection(sectionAt(std::clamp(currentSectionIndex() + step, 0, sectionCount() - 1)));
    event->accept();
}
