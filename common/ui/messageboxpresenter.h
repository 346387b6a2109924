#pragma once

#include "common/report/messagepresenter.h"

// Typed messages as system-modal Qt message boxes.
class MessageBoxPresenter : public MessagePresenter
{
public:
    int show(const MsgBoxRequest &request) override;
    void beep() override;
    void setBusy(bool busy) override;
};
