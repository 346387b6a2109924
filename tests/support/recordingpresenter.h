#pragma once

#include "common/messagepresenter.h"

#include <QList>

// Records every box and beep; answers each box with the next queued answer, or with the
// box's default button when none is queued.
class RecordingPresenter : public MessagePresenter
{
public:
    int show(const MsgBoxRequest &request) override;
    void beep() override { ++beeps; }
    bool isInteractive() const override { return interactive; }

    QList<MsgBoxRequest> shown;
    QList<int> answers;
    int beeps = 0;
    bool interactive = true;
};
