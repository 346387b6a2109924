/*
 * Records each box, calls onShow, then answers with the next queued answer or the default button.
 */
#include "recordingpresenter.h"

int RecordingPresenter::show(const MsgBoxRequest &request)
{
    shown.append(request);
    if (onShow)
        onShow(request);
    if (!answers.isEmpty())
        return answers.takeFirst();
    return request.withCancel && request.cancelIsDefault ? 2 : 1;
}
