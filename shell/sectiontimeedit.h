#pragma once

#include <QTimeEdit>

// A time box that is edited one section (hour, minute, second) at a time: a click selects the
// section under the mouse and Left/Right select the neighbouring section, so that the digits
// typed next replace that section's value. A plain QTimeEdit only puts the cursor there, and
// digits typed at a cursor inside a full section are refused.
class SectionTimeEdit : public QTimeEdit
{
    Q_OBJECT

public:
    explicit SectionTimeEdit(QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
