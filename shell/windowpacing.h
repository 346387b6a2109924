#pragma once

#include "sync/runinterfaces.h"

// How a run started from the window gives way: pending window events run at each yield (the
// window stays usable; the run itself disables import and exit), the pause between centre
// requests and the wait for the centre keep repainting but take no input, and closing the window
// asks the run to stop.
class WindowPacing : public RunPacing
{
public:
    void yield() override;
    void pause(std::chrono::milliseconds duration) override;
    void whileWaiting() override;
    bool stopRequested() const override { return m_stop; }

    void requestStop() { m_stop = true; }
    // A new run starts without an old request.
    void reset() { m_stop = false; }

private:
    bool m_stop = false;
};
