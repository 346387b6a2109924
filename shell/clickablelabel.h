#pragma once

#include <QLabel>

// A label that reports a click of the left button (lblStat hides the window with it).
class ClickableLabel : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
