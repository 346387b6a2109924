#pragma once

#include "common/report/messagepresenter.h"

#include <QList>

#include <functional>

// Records every box and beep; answers each box with the next queued answer, or with the
// box's default button when none is queued.
class RecordingPresenter : public MessagePresenter
{
public:
    int show(const MsgBoxRequest &request) override;
    void beep() override { ++beeps; }
    bool isInteractive() const override { return interactive; }

    QList<MsgBoxRequest> shown;
    // Called with each box as it shows, before it is answered.
    std::function<void(const MsgBoxRequest &)> onShow;
    QList<int> answers;
    int beeps = 0;
    bool interactive = true;
};
